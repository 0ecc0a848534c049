#pragma once
// A searchable catalogue of results, keyed by the application. It is shared between the UI
// thread, which keeps it up to date, and the search host, which queries it from any thread;
// every operation takes the catalogue's own reader-writer lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui::search::provider {

// What a search answers. `address` names what picking the result does; for results that run
// an action it is kActionAddressPrefix followed by the action framework's encoded address.
struct SearchResult {
  std::string category;
  std::string title;
  std::string address;
  std::optional<std::string> subtitle;
  std::optional<std::string> detail;
  double score = 0.0;

  static constexpr std::string_view kActionAddressPrefix =
      "\x01"
      "action"
      "\x1f";
  // The encoded action address after the prefix, or none for other addresses.
  std::optional<std::string_view> action_address() const;
  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

struct SearchStats {
  std::size_t entries = 0;
  std::size_t tokens = 0;      // distinct indexed words
  std::size_t grams = 0;       // distinct indexed three-character grams
  std::uint64_t revision = 0;  // raised by every change; pages of older revisions are stale
};

// A position in the results of one query at one revision.
struct SearchCursor {
  std::uint64_t revision = 0;
  std::size_t offset = 0;
  friend bool operator==(const SearchCursor&, const SearchCursor&) = default;
};

struct SearchPage {
  std::vector<SearchResult> results;
  std::size_t total = 0;             // matches of the query at this revision
  std::optional<SearchCursor> next;  // none on the last page
  std::uint64_t revision = 0;
};

enum class UpsertOutcome { Ignored, Unchanged, Stored };

// Bounds that keep one entry or one query from costing more than a search box needs.
inline constexpr std::size_t kMaxIndexedBytes = 8 * 1024;  // of an entry's text
inline constexpr std::size_t kMaxQueryBytes = 256;
inline constexpr std::size_t kMaxResults = 4096;  // of any one answer
inline constexpr std::size_t kMaxKeyBytes = 1024;

// Hands each entry of a whole catalogue to `sink`. The views and the result live only for
// the call, so a batch may reuse its buffers from one entry to the next.
using EntrySink =
    std::function<void(std::string_view key, std::string_view text, const SearchResult& result)>;
using EntryBatch = std::function<void(const EntrySink& sink)>;

// One change of `SearchCatalog::amend`: an upsert, or without a result a removal.
struct EntryChange {
  std::string key;
  std::string text;
  std::optional<SearchResult> result;
};

// Hands each change of a batch to `sink` in order: with a result an upsert, without one a
// removal. As with EntrySink, the views and the result live only for the call.
using ChangeSink =
    std::function<void(std::string_view key, std::string_view text, const SearchResult* result)>;
using ChangeBatch = std::function<void(const ChangeSink& sink)>;

class SearchCatalog {
 public:
  // Given the encoded action address of a result, answers the resource address it acts on.
  // When set, an upsert is accepted only when that resource address equals the key.
  using ResourceOfAction = std::function<std::optional<std::string>(std::string_view)>;

  // Keys are checked against the action framework's addresses (resource_of_action_address).
  explicit SearchCatalog(std::string name);
  // Keys are checked with `resource_of_action`; an empty function checks nothing.
  SearchCatalog(std::string name, ResourceOfAction resource_of_action);
  ~SearchCatalog();

  // The resource part of an encoded action address; none when the text does not decode.
  static std::optional<std::string> resource_of_action_address(std::string_view encoded);
  SearchCatalog(const SearchCatalog&) = delete;
  SearchCatalog& operator=(const SearchCatalog&) = delete;

  const std::string& name() const { return name_; }

  // Indexes `text` under `key`. Ignored for an empty or oversized key, a result without an
  // action address, or one whose action acts on another resource than the key. An entry with
  // the same normalised text and an equal result is left as it is.
  UpsertOutcome upsert(std::string_view key, std::string_view text, SearchResult result);
  bool remove(std::string_view key);
  bool contains(std::string_view key) const;

  // Makes the catalogue hold exactly the entries `batch` gives, as upserting each of them and
  // removing every other key would. The batch runs when the catalogue is next used, from
  // whichever thread uses it, so it must own what it reads; a later call replaces a batch
  // that has not run yet. Indexing a whole workbook this way costs nothing until it is asked.
  void replace_all(EntryBatch batch);
  // Takes back a whole-catalogue batch that has not run yet, with the changes queued behind
  // it, so that its owner may write what the batch would have read; answers whether there was
  // one. The caller then owes the catalogue a replace_all: until it comes, queries answer from
  // the entries as the last batch that ran left them. Never waits for the catalogue: while
  // another thread holds it, nothing is taken back.
  bool withdraw_waiting_batch();
  // Upserts and removals in order, as upsert and remove would do them, without their answers:
  // while a batch waits they wait behind it, so a few changed cells never index a workbook.
  void amend(std::vector<EntryChange> changes);
  // The same for a batch of `count` changes that runs when the catalogue is next used, after
  // everything given before it, so that an edit that changes a million cells costs its
  // caller nothing here. Refused (false, nothing queued) when the changes already waiting
  // and these would number more than `limit`: the caller then gives a whole batch instead.
  bool amend_later(ChangeBatch batch, std::size_t count, std::size_t limit);
  // Runs a waiting batch now, so that the next use finds the catalogue ready.
  void settle() const;

  // Results whose text contains every word of the query (as a word prefix for words shorter
  // than three characters), best matches first, then in order of first indexing.
  std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit) const;
  SearchPage query_page(std::string_view query, std::optional<SearchCursor> cursor,
                        std::size_t page_size) const;
  bool cursor_is_current(const SearchCursor& cursor) const;
  // Raised by every change.
  std::uint64_t revision() const;
  // Counts distinct words and grams on request: they are for inspection, not for every query.
  SearchStats stats() const;

 private:
  struct Store;
  // A matching entry, ordered best first, then by first indexing.
  struct Match {
    int rank = 0;  // negated score
    std::uint64_t sequence = 0;
    std::uint32_t slot = 0;
    friend auto operator<=>(const Match&, const Match&) = default;
  };

  // The key of an upsert is acceptable (see upsert).
  bool accepts(std::string_view key, const SearchResult& result) const;
  // Callers hold the lock for writing.
  void settle_locked() const;
  void settle_batch_locked() const;
  void apply_locked(std::string_view key, std::string_view text, const SearchResult* result,
                    std::string& normalized) const;
  // Callers hold the lock.
  std::vector<Match> matches(std::string_view query) const;

  const std::string name_;
  const ResourceOfAction resource_of_action_;
  mutable std::shared_mutex mutex_;
  // Behind a pointer so that queries, which are const, may run a waiting batch.
  const std::unique_ptr<Store> store_;
};

}  // namespace zarn::ui::search::provider
