#pragma once
// An append-only array in fixed-size chunks that several holders share: a document, its forks
// and the snapshots a saver reads on another thread. Elements never move once written, so
// sharing the log costs a copy of the chunk table, not of the elements. A write to an element
// that another holder may read copies that element's block first (copy-on-write); appends above
// what was shared go straight into the tail chunk, which readers only read below their length.
// A snapshot to read is a type of its own (SharedLogView), so nothing can write through it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zarn::crdt::detail {

// A block of raw storage with a reference count of its own: a holder that sees itself the only
// one (an acquire load) may write in place, after every other holder's reads have ended.
class SharedBlock {
 public:
  SharedBlock() = default;
  static SharedBlock make(std::size_t bytes) {
    void* raw = ::operator new(kHeader + bytes);
    SharedBlock b;
    b.header_ = new (raw) Header{};
    return b;
  }
  SharedBlock(const SharedBlock& other) : header_(other.header_) {
    if (header_ != nullptr) header_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedBlock(SharedBlock&& other) noexcept : header_(std::exchange(other.header_, nullptr)) {}
  SharedBlock& operator=(SharedBlock other) noexcept {
    std::swap(header_, other.header_);
    return *this;
  }
  ~SharedBlock() {
    if (header_ != nullptr && header_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      header_->~Header();
      ::operator delete(header_);
    }
  }
  // Whether the `slots` chunk slots of one holder are all that refer to this block.
  bool held_only_by(std::size_t slots) const {
    return header_->refs.load(std::memory_order_acquire) == slots;
  }
  std::byte* data() const { return reinterpret_cast<std::byte*>(header_) + kHeader; }
  friend bool operator==(const SharedBlock& a, const SharedBlock& b) {
    return a.header_ == b.header_;
  }

 private:
  struct Header {
    std::atomic<std::uint32_t> refs{1};
  };
  static constexpr std::size_t kHeader = alignof(std::max_align_t);
  static_assert(sizeof(Header) <= kHeader);
  Header* header_ = nullptr;
};

template <class T, unsigned Shift = 16>
class SharedLog;
template <class T, unsigned Shift = 16>
class SharedLogView;

// What every holder of a log reads: its chunk table and its length.
template <class T, unsigned Shift>
class LogChunks {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(alignof(T) <= alignof(std::max_align_t));

 public:
  static constexpr std::size_t kChunk = std::size_t{1} << Shift;
  static constexpr std::size_t kMask = kChunk - 1;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return slots_[i >> Shift].base[i & kMask]; }
  const T& back() const { return (*this)[size_ - 1]; }
  const T* run(std::size_t at) const { return &slots_[at >> Shift].base[at & kMask]; }

  // Chunks this log holds that `other` holds too (what a snapshot shares with its document).
  std::size_t shared_chunks(const LogChunks& other) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::min(slots_.size(), other.slots_.size()); ++i) {
      n += slots_[i].block == other.slots_[i].block && slots_[i].base == other.slots_[i].base;
    }
    return n;
  }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const LogChunks* log, std::size_t i) : log_(log), i_(i) {}
    const T& operator*() const { return (*log_)[i_]; }
    const T* operator->() const { return &(*log_)[i_]; }
    const T& operator[](difference_type n) const { return (*log_)[i_ + n]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { return {log_, i_++}; }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) { return {log_, i_--}; }
    const_iterator& operator+=(difference_type n) { return i_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }

   private:
    const LogChunks* log_ = nullptr;
    std::size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 protected:
  LogChunks() = default;
  LogChunks(const LogChunks&) = default;
  LogChunks(LogChunks&&) noexcept = default;
  LogChunks& operator=(const LogChunks&) = default;
  LogChunks& operator=(LogChunks&&) noexcept = default;
  ~LogChunks() = default;

  struct Slot {
    SharedBlock block;  // one reference per slot of the block
    T* base = nullptr;  // this chunk's first element
  };
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// A log as it was when shared, to read only (on any thread): the writer goes on appending above
// this length and copies a block before it rewrites anything below it.
template <class T, unsigned Shift>
class SharedLogView : public LogChunks<T, Shift> {
 public:
  SharedLogView() = default;

 private:
  friend class SharedLog<T, Shift>;
  explicit SharedLogView(const LogChunks<T, Shift>& chunks) : LogChunks<T, Shift>(chunks) {}
};

template <class T, unsigned Shift>
class SharedLog : public LogChunks<T, Shift> {
  using Base = LogChunks<T, Shift>;
  using Slot = typename Base::Slot;
  using Base::size_;
  using Base::slots_;

 public:
  using Base::kChunk;
  using Base::kMask;
  using Base::run;

  SharedLog() = default;
  // A copy that goes on writing: it shares the full chunks and takes its own copy of the tail,
  // so that the two never append into the same storage. Elements below the shared length are
  // then copied before either writes them, so the source must know it was copied: it is taken
  // non-const.
  SharedLog(SharedLog& other) : Base(other), capacity_(other.capacity_), frozen_(other.size_) {
    other.frozen_ = std::max(other.frozen_, other.size_);
    if ((size_ >> Shift) < slots_.size() && size_ < capacity_) privatize(size_ >> Shift);
  }
  SharedLog& operator=(SharedLog& other) {
    if (this != &other) *this = SharedLog(other);
    return *this;
  }
  SharedLog(SharedLog&&) noexcept = default;
  SharedLog& operator=(SharedLog&&) noexcept = default;

  // A copy to read only, sharing every chunk (the tail included).
  SharedLogView<T, Shift> share() {
    frozen_ = std::max(frozen_, size_);
    return SharedLogView<T, Shift>(*this);
  }

  // The element to write in place; its block is copied first when another holder may read it.
  T& mut(std::size_t i) {
    if (i < frozen_) own(i >> Shift);
    return slots_[i >> Shift].base[i & kMask];
  }

  void push_back(const T& value) { new (append_slot()) T(value); }
  template <class It>
  void append(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  void pop_back() { truncate(size_ - 1); }
  // Drops the elements from `count` on.
  void truncate(std::size_t count) {
    if (count >= size_) return;
    size_ = count;
    const std::size_t keep = std::max<std::size_t>((count + kMask) >> Shift, 1);
    if (slots_.size() > keep) {
      // More than one chunk: the first one is full-sized.
      slots_.resize(keep);
      capacity_ = keep * kChunk;
    }
  }
  // Room for `count` elements; the first chunk is sized to it, so a small log stays small.
  void reserve(std::size_t count) {
    if (slots_.size() <= 1 && capacity_ < kChunk && count > capacity_) {
      grow_first(std::min(count, kChunk));
    }
    slots_.reserve((count + kMask) >> Shift);
  }

  // Room for `count` contiguous elements (count > 0), which start at the returned index and
  // never straddle two chunks: a run that would is moved to the next chunk, and one longer
  // than a chunk gets a block of several chunks of its own. The skipped elements are never read.
  std::size_t append_run(std::size_t count) {
    std::size_t at = size_;
    if (slots_.size() <= 1 && capacity_ < kChunk && at + count <= kChunk) {
      if (at + count > capacity_) {
        grow_first(std::max({std::min(kChunk, capacity_ * 2), at + count, kFirst}));
      }
    } else {
      if (slots_.size() == 1 && capacity_ < kChunk) grow_first(kChunk);
      if ((at & kMask) != 0 && (at & kMask) + count > kChunk) at = (at + kMask) & ~kMask;
      if (at + count > capacity_) add_block(at, (count + kMask) >> Shift);
    }
    if (at < frozen_) own(at >> Shift);
    size_ = at + count;
    return at;
  }
  T* run(std::size_t at) { return &slots_[at >> Shift].base[at & kMask]; }

 private:
  // A new log's first chunk: a tiny document stays tiny.
  static constexpr std::size_t kFirst =
      std::max<std::size_t>(1, std::min<std::size_t>(kChunk / 4, 256 / sizeof(T)));

  T* append_slot() {
    if (size_ == capacity_) {
      if (slots_.size() <= 1 && capacity_ < kChunk) {
        grow_first(std::min(std::max(capacity_ * 2, kFirst), kChunk));
      } else {
        add_block(size_, 1);
      }
    }
    if (size_ < frozen_) own(size_ >> Shift);
    T* at = &slots_[size_ >> Shift].base[size_ & kMask];
    ++size_;
    return at;
  }

  // The first and only chunk, grown to `count` elements by copying (others may hold the old one).
  void grow_first(std::size_t count) {
    SharedBlock block = SharedBlock::make(count * sizeof(T));
    T* base = reinterpret_cast<T*>(block.data());
    if (!slots_.empty()) {
      std::memcpy(static_cast<void*>(base), slots_[0].base, std::min(size_, count) * sizeof(T));
      slots_[0] = Slot{std::move(block), base};
    } else {
      slots_.push_back(Slot{std::move(block), base});
    }
    capacity_ = count;
  }

  // A block of `chunks` chunks from the chunk at `at` (a chunk boundary past the current ones).
  void add_block(std::size_t at, std::size_t chunks) {
    SharedBlock block = SharedBlock::make(chunks * kChunk * sizeof(T));
    T* base = reinterpret_cast<T*>(block.data());
    slots_.resize(at >> Shift);
    for (std::size_t c = 0; c < chunks; ++c) slots_.push_back(Slot{block, base + c * kChunk});
    capacity_ = slots_.size() * kChunk;
  }

  // The slots [first, last) that hold the block of chunk `slot`; a block's slots are adjacent.
  std::pair<std::size_t, std::size_t> block_slots(std::size_t slot) const {
    std::size_t first = slot, last = slot + 1;
    while (first > 0 && slots_[first - 1].block == slots_[slot].block) --first;
    while (last < slots_.size() && slots_[last].block == slots_[slot].block) ++last;
    return {first, last};
  }

  // Copies the block that holds chunk `slot` unless this log is its only holder.
  void own(std::size_t slot) {
    const auto [first, last] = block_slots(slot);
    if (!slots_[slot].block.held_only_by(last - first)) privatize(first, last);
  }
  void privatize(std::size_t slot) {
    const auto [first, last] = block_slots(slot);
    privatize(first, last);
  }
  void privatize(std::size_t first, std::size_t last) {
    const std::size_t elements =
        slots_.size() == 1 && capacity_ < kChunk ? capacity_ : (last - first) * kChunk;
    SharedBlock block = SharedBlock::make(elements * sizeof(T));
    T* base = reinterpret_cast<T*>(block.data());
    const std::size_t begin = first * kChunk;
    const std::size_t used = std::min(size_, begin + elements) - std::min(size_, begin);
    // Elements of one block are contiguous from its first slot.
    std::memcpy(static_cast<void*>(base), slots_[first].base, used * sizeof(T));
    for (std::size_t s = first; s < last; ++s) {
      slots_[s] = Slot{block, base + (s - first) * kChunk};
    }
  }

  std::size_t capacity_ = 0;  // elements addressable without a new chunk
  // No other holder reads or writes an element at or above this index, so writes there need
  // no copy. Only rises (a truncation below it still leaves older holders' elements there).
  std::size_t frozen_ = 0;
};

}  // namespace zarn::crdt::detail
