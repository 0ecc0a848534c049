#pragma once
// The interned map keys of a document, numbered in order of first use. A large document has a
// key per cell ("col,row"), so the keys share one text buffer rather than a string apiece.

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/crdt/packed_scalar.h"
#include "runtime/crdt/shared_log.h"

namespace zarn::crdt::detail {

// The keys of a table as they were when shared, to read only.
class KeyTableView {
 public:
  KeyTableView() = default;
  KeyTableView(TextArenaView text, SharedLogView<std::uint64_t> starts)
      : text_(std::move(text)), starts_(std::move(starts)) {}
  std::string_view operator[](std::uint32_t k) const { return text_.at(starts_[k]); }
  std::size_t size() const { return starts_.size(); }

 private:
  TextArenaView text_;
  SharedLogView<std::uint64_t> starts_;
};

class KeyTable {
 public:
  std::string_view operator[](std::uint32_t k) const { return text_.at(starts_[k]); }
  std::size_t size() const { return starts_.size(); }
  std::string_view back() const { return text_.at(starts_.back()); }

  void push_back(std::string_view key) { starts_.push_back(text_.add(key)); }
  void pop_back() {
    text_.truncate(static_cast<std::size_t>(starts_.back()));
    starts_.pop_back();
  }
  // A copy to read only, sharing the storage.
  KeyTableView share() { return {text_.share(), starts_.share()}; }
  void reserve(std::size_t count, std::size_t bytes) {
    starts_.reserve(count);
    text_.reserve(bytes);
  }

 private:
  TextArena text_;
  SharedLog<std::uint64_t> starts_;
};

}  // namespace zarn::crdt::detail
