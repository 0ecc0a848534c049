#pragma once
// A searchable catalogue of results, keyed by the application. It is shared between the UI
// thread, which keeps it up to date, and the search host, which queries it from any thread;
// every operation takes the catalogue's own reader-writer lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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

class SearchCatalog {
 public:
  // Given the encoded action address of a result, answers the resource address it acts on.
  // When set, an upsert is accepted only when that resource address equals the key.
  using ResourceOfAction = std::function<std::optional<std::string>(std::string_view)>;

  // Keys are checked against the action framework's addresses (resource_of_action_address).
  explicit SearchCatalog(std::string name);
  // Keys are checked with `resource_of_action`; an empty function checks nothing.
  SearchCatalog(std::string name, ResourceOfAction resource_of_action);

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

  // Results whose text contains every word of the query (as a word prefix for words shorter
  // than three characters), best matches first, then in order of first indexing.
  std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit) const;
  SearchPage query_page(std::string_view query, std::optional<SearchCursor> cursor,
                        std::size_t page_size) const;
  bool cursor_is_current(const SearchCursor& cursor) const;
  SearchStats stats() const;

 private:
  struct Entry {
    std::string key;
    std::string normalized;
    std::vector<std::string> tokens;
    std::vector<std::string> grams;
    SearchResult result;
    std::uint64_t sequence = 0;  // of the key's first indexing, kept when it is indexed again
  };

  // The entries holding one word or gram. An entry indexed again gets a new id, so ids only
  // ever grow and appending keeps them sorted; the ids of entries since removed or indexed
  // again stay behind until a compaction and are skipped by queries. Sets of ids would cost a
  // node per posting, which for a workbook of many cells is most of indexing and freeing it.
  struct Posting {
    std::vector<std::uint64_t> ids;  // ascending
    std::size_t live = 0;            // ids whose entry is current
  };

  // Takes the lock for reading.
  bool is_unchanged(std::string_view key, const std::string& normalized,
                    const SearchResult& result) const;
  // Callers hold the lock.
  void add_postings(std::uint64_t id, const Entry& entry);
  void remove_postings(const Entry& entry);
  void compact_postings();
  std::vector<std::uint64_t> matches(std::string_view query) const;

  const std::string name_;
  const ResourceOfAction resource_of_action_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::uint64_t> ids_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::map<std::string, Posting, std::less<>> token_postings_;
  std::unordered_map<std::string, Posting> gram_postings_;
  std::size_t live_postings_ = 0;
  std::size_t stale_postings_ = 0;
  std::uint64_t next_id_ = 1;
  std::uint64_t revision_ = 0;
};

}  // namespace zarn::ui::search::provider
