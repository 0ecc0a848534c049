/*
 * Keeps a keyed index of search results behind a reader-writer lock and answers word queries by
 * scoring every live entry. Writes arrive as direct upserts and removals, as a deferred
 * whole-catalogue batch, and as deferred change batches queued behind it; the next use settles all
 * of them under the write lock first, so even const queries change the store. A settled batch
 * stamps every entry it gives with a fresh sweep number and then erases each entry left unstamped.
 * Every change that alters the entries raises a revision, which cursors carry so that pages of
 * older revisions start over.
 */
#include "runtime/ui/search_catalog.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_set>

#include "runtime/actions/address.h"
#include "runtime/text/utf8.h"
#include "runtime/ui/search_catalog_store.h"
#include "runtime/ui/search_text.h"

namespace zarn::ui::search::provider {
namespace {

std::string_view bounded(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The cut lands at utf8::floor_boundary of the limit, not at the raw byte count.
  return text.substr(0, utf8::floor_boundary(text, limit));
}

// How well `word` matches a normalised text: 3 as a whole word, 2 as a word's prefix, 1 inside
// a word (only when `inside` allows it), 0 not at all.
int word_score(std::string_view text, std::string_view word, bool inside) {
  int best = 0;
  // Every occurrence is tried, stepping one byte, and the first whole-word one returns at once. In
  // "pineapple pine", "pine" scores 2 at 0 (followed by "a"), then 3 at 10 (preceded by a space
  // and ending the text).
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    if (at == 0 || text[at - 1] == ' ') {
      const std::size_t end = at + word.size();
      if (end == text.size() || text[end] == ' ') return 3;
      best = 2;
    } else if (inside && best == 0) {
      best = 1;
    }
  }
  return best;
}

}  // namespace

std::optional<std::string_view> SearchResult::action_address() const {
  std::string_view a = address;
  // Any other address answers none, which accepts treats as unacceptable.
  if (!a.starts_with(kActionAddressPrefix)) return std::nullopt;
  return a.substr(kActionAddressPrefix.size());
}

// The catalogue's mutable state, reached only under the catalogue's mutex.
struct SearchCatalog::Store {
  SearchEntryStore entries;
  EntryBatch pending;  // empty when no batch waits
  // Changes that wait for the next use, in the order given, after `pending`.
  std::vector<ChangeBatch> queued;
  // Individual changes across all queued batches, checked against the bounds in amend and
  // amend_later.
  std::size_t queued_changes = 0;
  // Given to an entry only when it is first added; replace is given none, so ties keep their
  // first-indexing order.
  std::uint64_t next_sequence = 1;
  std::uint64_t revision = 0;
  std::uint32_t sweep = 0;  // the mark of the batch being applied

  // Callers hold the lock for writing.
  UpsertOutcome put(std::string_view key, std::string_view normalized, const SearchResult& result) {
    // Stores or refreshes one entry and stamps it with the current sweep. The stamp is set even
    // when nothing changed, so that a running batch keeps the entry; only a real change raises the
    // revision.
    if (const auto slot = entries.find(key)) {
      entries.set_mark(*slot, sweep);
      if (entries.holds(*slot, normalized, result)) return UpsertOutcome::Unchanged;
      entries.replace(*slot, normalized, result);
    } else {
      // Outside a batch this stamps the last batch's number, which is harmless because the next
      // batch raises the sweep before it stamps anything.
      entries.set_mark(entries.add(key, normalized, result, next_sequence++), sweep);
    }
    ++revision;
    return UpsertOutcome::Stored;
  }
};

// Defaults to checking keys against the action framework's addresses.
SearchCatalog::SearchCatalog(std::string name)
    : SearchCatalog(std::move(name), &SearchCatalog::resource_of_action_address) {}

SearchCatalog::SearchCatalog(std::string name, ResourceOfAction resource_of_action)
    : name_(std::move(name)),
      resource_of_action_(std::move(resource_of_action)),
      store_(std::make_unique<Store>()) {}

// Defined here, where Store is complete, as destroying the unique_ptr requires.
SearchCatalog::~SearchCatalog() = default;

std::optional<std::string> SearchCatalog::resource_of_action_address(std::string_view encoded) {
  auto address = actions::ActionAddress::decode(encoded);
  if (!address) return std::nullopt;
  return std::move(address->resource);
}

bool SearchCatalog::accepts(std::string_view key, const SearchResult& result) const {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  const auto action = result.action_address();
  if (!action) return false;
  // With no checker, any result with an action address is accepted.
  if (!resource_of_action_) return true;
  const auto resource = resource_of_action_(*action);
  // A key of "sheet1" is accepted only when the action decodes to the resource "sheet1"; a failed
  // decode refuses it.
  return resource && *resource == key;
}

void SearchCatalog::replace_all(EntryBatch batch) {
  std::unique_lock lock(mutex_);
  // Replaces any batch that has not run yet.
  store_->pending = std::move(batch);
  // The batch gives the whole catalogue as it now is, changes made before it included.
  store_->queued.clear();
  store_->queued_changes = 0;
}

bool SearchCatalog::withdraw_waiting_batch() {
  EntryBatch batch;
  std::vector<ChangeBatch> queued;
  {
    // Called at every refresh, so it never waits: a catalogue held by another thread may be
    // running the batch right now, and its owner copies what it writes instead.
    std::unique_lock lock(mutex_, std::try_to_lock);
    // Another thread holds the lock, possibly settling this very batch, so nothing is taken back.
    if (!lock.owns_lock()) return false;
    Store& store = *store_;
    if (!store.pending) return false;
    batch = std::move(store.pending);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
    // later code relies on an empty pending meaning no batch.
    store.pending = nullptr;
    queued = std::move(store.queued);
    store.queued.clear();
    store.queued_changes = 0;
  }
  // What the batches own is let go here, outside the lock.
  return true;
}

void SearchCatalog::amend(std::vector<EntryChange> changes) {
  // Bounded, so that changes made while nobody searches do not pile up.
  constexpr std::size_t kMaxBehind = 1 << 16;
  std::unique_lock lock(mutex_);
  Store& store = *store_;
  const bool waiting = store.pending || !store.queued.empty();
  // Queued only while something waits ahead. With 65,000 queued, 600 more exceed the bound, so
  // everything waiting is settled now and these are applied directly after it, keeping the order.
  if (waiting && store.queued_changes + changes.size() <= kMaxBehind) {
    store.queued_changes += changes.size();
    store.queued.push_back([changes = std::move(changes)](const ChangeSink& sink) {
      for (const EntryChange& change : changes) {
        sink(change.key, change.text, change.result ? &*change.result : nullptr);
      }
    });
    return;
  }
  // Anything still waiting runs first, so these changes land after it.
  settle_locked();
  // One buffer is reused for every change's normalised text.
  std::string normalized;
  for (const EntryChange& change : changes) {
    apply_locked(change.key, change.text, change.result ? &*change.result : nullptr, normalized);
  }
}

bool SearchCatalog::amend_later(ChangeBatch batch, std::size_t count, std::size_t limit) {
  std::unique_lock lock(mutex_);
  Store& store = *store_;
  // Written so it cannot wrap: the first test keeps the subtraction from underflowing. With a
  // limit of 100 and 90 queued, 20 more fails because 20 > 10. Unlike amend, this queues even when
  // no whole batch waits.
  if (store.queued_changes > limit || count > limit - store.queued_changes) return false;
  store.queued_changes += count;
  store.queued.push_back(std::move(batch));
  return true;
}

void SearchCatalog::apply_locked(std::string_view key, std::string_view text,
                                 const SearchResult* result, std::string& normalized) const {
  Store& store = *store_;
  if (result) {
    // An unacceptable upsert is dropped silently, as amend gives no answers.
    if (!accepts(key, *result)) return;
    normalize_search_text(bounded(text, kMaxIndexedBytes), normalized);
    store.put(key, normalized, *result);
  } else if (const auto slot = store.entries.find(key)) {
    store.entries.erase(*slot);
    // A removal of an absent key changes nothing and leaves the revision alone.
    ++store.revision;
  }
}

void SearchCatalog::settle() const {
  {
    std::shared_lock lock(mutex_);
    // A quick check under the shared lock spares readers the write lock when nothing waits;
    // settle_locked checks again, so a second thread arriving here after the first finds nothing
    // left to run.
    if (!store_->pending && store_->queued.empty()) return;
  }
  std::unique_lock lock(mutex_);
  settle_locked();
}

// Upserts every entry of a waiting batch, then removes the entries it did not give; then runs
// the changes queued behind it.
void SearchCatalog::settle_locked() const {
  Store& store = *store_;
  // The whole batch runs before the changes queued behind it.
  if (store.pending) settle_batch_locked();
  if (store.queued.empty()) return;
  // The queue is taken out and its count reset before the changes run.
  const std::vector<ChangeBatch> queued = std::move(store.queued);
  store.queued.clear();
  store.queued_changes = 0;
  std::string normalized;
  const ChangeSink sink = [&](std::string_view key, std::string_view text,
                              const SearchResult* result) {
    apply_locked(key, text, result, normalized);
  };
  for (const ChangeBatch& batch : queued) batch(sink);
}

void SearchCatalog::settle_batch_locked() const {
  Store& store = *store_;
  const EntryBatch batch = std::move(store.pending);
  store.pending = nullptr;
  // Each batch gets a new sweep number, so earlier stamps all count as unseen.
  const std::uint32_t sweep = ++store.sweep;
  std::string normalized;
  // A key given twice is stamped both times and ends with the second text and result.
  batch([&](std::string_view key, std::string_view text, const SearchResult& result) {
    if (!accepts(key, result)) return;
    normalize_search_text(bounded(text, kMaxIndexedBytes), normalized);
    store.put(key, normalized, result);
  });
  SearchEntryStore& entries = store.entries;
  bool removed = false;
  for (SearchEntryStore::Slot slot = 0; slot < entries.slot_end(); ++slot) {
    if (entries.is_live(slot) && entries.mark(slot) != sweep) {
      entries.erase(slot);
      removed = true;
    }
  }
  // Raised once for all removals, and not at all when the batch removed nothing.
  if (removed) ++store.revision;
}

UpsertOutcome SearchCatalog::upsert(std::string_view key, std::string_view text,
                                    SearchResult result) {
  if (!accepts(key, result)) return UpsertOutcome::Ignored;
  // Normalising happens before the lock is taken.
  const std::string normalized = normalize_search_text(bounded(text, kMaxIndexedBytes));
  std::unique_lock lock(mutex_);
  // Settling first applies any waiting batch before this upsert; otherwise that batch, run later,
  // would overwrite or erase this entry.
  settle_locked();
  return store_->put(key, normalized, result);
}

bool SearchCatalog::remove(std::string_view key) {
  std::unique_lock lock(mutex_);
  settle_locked();
  Store& store = *store_;
  const auto slot = store.entries.find(key);
  // An absent key answers false and leaves the revision alone.
  if (!slot) return false;
  store.entries.erase(*slot);
  ++store.revision;
  return true;
}

bool SearchCatalog::contains(std::string_view key) const {
  settle();
  std::shared_lock lock(mutex_);
  return store_->entries.find(key).has_value();
}

std::vector<SearchCatalog::Match> SearchCatalog::matches(std::string_view query) const {
  std::vector<std::string> words =
      index_tokens(normalize_search_text(bounded(query, kMaxQueryBytes)));
  if (words.empty()) return {};
  std::vector<bool> inside_allowed;
  inside_allowed.reserve(words.size());
  // Words of three or more characters may match inside a word; shorter ones must start one, so
  // "ab" must begin a word but "abc" may appear inside one.
  for (const auto& word : words) inside_allowed.push_back(utf8::char_count(word) >= 3);
  const SearchEntryStore& entries = store_->entries;
  std::vector<Match> found;
  for (SearchEntryStore::Slot slot = 0; slot < entries.slot_end(); ++slot) {
    if (!entries.is_live(slot)) continue;
    const std::string_view text = entries.normalized(slot);
    int score = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const int s = word_score(text, words[i], inside_allowed[i]);
      // Every query word must match, so one miss drops the entry.
      if (s == 0) {
        score = 0;
        break;
      }
      score += s;
    }
    // The score is negated so the ascending sort puts it first: scores 6 and 4 become -6 and -4.
    // Ties fall back to sequence, then slot.
    if (score > 0) found.push_back({-score, entries.sequence(slot), slot});
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<SearchResult> SearchCatalog::search_limited(std::string_view query,
                                                        std::size_t limit) const {
  // A limit of 0 answers nothing; larger ones are capped at kMaxResults.
  limit = std::min(limit, kMaxResults);
  settle();
  std::shared_lock lock(mutex_);
  std::vector<SearchResult> out;
  for (const Match& match : matches(query)) {
    if (out.size() >= limit) break;
    out.push_back(store_->entries.result(match.slot));
  }
  return out;
}

SearchPage SearchCatalog::query_page(std::string_view query, std::optional<SearchCursor> cursor,
                                     std::size_t page_size) const {
  // A page size of 0 becomes 1.
  page_size = std::clamp<std::size_t>(page_size, 1, kMaxResults);
  settle();
  std::shared_lock lock(mutex_);
  const std::uint64_t revision = store_->revision;
  SearchPage page;
  page.revision = revision;
  // A cursor of an older revision starts over: the results it pointed into have changed.
  std::size_t offset = (cursor && cursor->revision == revision) ? cursor->offset : 0;
  const std::vector<Match> found = matches(query);
  page.total = found.size();
  for (std::size_t i = offset; i < found.size() && page.results.size() < page_size; ++i) {
    page.results.push_back(store_->entries.result(found[i].slot));
  }
  std::size_t end = offset + page.results.size();
  // With 25 matches and pages of 10, the page at offset 10 ends at 20 and points on to 20; the
  // page at 20 ends at 25 and has no next.
  if (end < found.size()) page.next = SearchCursor{revision, end};
  return page;
}

bool SearchCatalog::cursor_is_current(const SearchCursor& cursor) const {
  // revision() settles first, so a waiting batch may make the cursor stale.
  return cursor.revision == revision();
}

std::uint64_t SearchCatalog::revision() const {
  settle();
  std::shared_lock lock(mutex_);
  return store_->revision;
}

SearchStats SearchCatalog::stats() const {
  settle();
  std::shared_lock lock(mutex_);
  const SearchEntryStore& entries = store_->entries;
  std::unordered_set<std::string_view> tokens;
  std::unordered_set<std::string_view> grams;
  for (SearchEntryStore::Slot slot = 0; slot < entries.slot_end(); ++slot) {
    if (!entries.is_live(slot)) continue;
    const std::string_view text = entries.normalized(slot);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = std::min(text.find(' ', start), text.size());
      const std::string_view token = text.substr(start, end - start);
      tokens.insert(token);
      // Three characters at a time, slid along the token.
      std::size_t a = 0;
      // a is the start of the current first character and c the start of the third. For "abcd"
      // this yields "abc", then "bcd", then stops; a token of under three characters yields none.
      std::size_t c = utf8::next_boundary(token, utf8::next_boundary(token, a));
      while (c < token.size()) {
        const std::size_t d = utf8::next_boundary(token, c);
        grams.insert(token.substr(a, d - a));
        a = utf8::next_boundary(token, a);
        c = d;
      }
      // Steps past the space, or past the end on the last token, which ends the loop.
      start = end + 1;
    }
  }
  return {entries.size(), tokens.size(), grams.size(), store_->revision};
}

}  // namespace zarn::ui::search::provider
