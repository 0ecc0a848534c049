#include "runtime/ui/search_catalog.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <tuple>

#include "runtime/actions/address.h"
#include "runtime/ui/search_text.h"
#include "runtime/ui/utf8.h"

namespace zarn::ui::search::provider {
namespace {

std::string_view bounded(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, utf8::floor_boundary(text, limit));
}

std::vector<std::uint64_t> intersect(const std::vector<std::uint64_t>& a,
                                     const std::vector<std::uint64_t>& b) {
  std::vector<std::uint64_t> out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

std::optional<std::string_view> SearchResult::action_address() const {
  std::string_view a = address;
  if (!a.starts_with(kActionAddressPrefix)) return std::nullopt;
  return a.substr(kActionAddressPrefix.size());
}

SearchCatalog::SearchCatalog(std::string name)
    : SearchCatalog(std::move(name), &SearchCatalog::resource_of_action_address) {}

SearchCatalog::SearchCatalog(std::string name, ResourceOfAction resource_of_action)
    : name_(std::move(name)), resource_of_action_(std::move(resource_of_action)) {}

std::optional<std::string> SearchCatalog::resource_of_action_address(std::string_view encoded) {
  auto address = actions::ActionAddress::decode(encoded);
  if (!address) return std::nullopt;
  return std::move(address->resource);
}

void SearchCatalog::add_postings(std::uint64_t id, const Entry& entry) {
  const auto add = [&](Posting& posting) {
    posting.ids.push_back(id);  // the newest id: the list stays sorted
    ++posting.live;
    ++live_postings_;
  };
  for (const auto& token : entry.tokens) {
    auto it = token_postings_.find(token);
    if (it == token_postings_.end()) it = token_postings_.emplace(token, Posting{}).first;
    add(it->second);
  }
  for (const auto& gram : entry.grams) add(gram_postings_[gram]);
}

void SearchCatalog::remove_postings(const Entry& entry) {
  // Only counted here; the id itself stays in the lists until a compaction.
  const auto drop = [&](auto& postings, auto it) {
    if (it == postings.end()) return;
    --it->second.live;
    --live_postings_;
    if (it->second.live == 0) {
      stale_postings_ -= it->second.ids.size() - 1;
      postings.erase(it);
    } else {
      ++stale_postings_;
    }
  };
  for (const auto& token : entry.tokens) drop(token_postings_, token_postings_.find(token));
  for (const auto& gram : entry.grams) drop(gram_postings_, gram_postings_.find(gram));
}

// Once the stale ids outnumber the live ones, every list is rewritten: the cost stays in
// proportion to the removals that made them stale.
void SearchCatalog::compact_postings() {
  if (stale_postings_ <= live_postings_ + 1024) return;
  const auto keep_live = [&](Posting& posting) {
    std::erase_if(posting.ids, [&](std::uint64_t id) { return !entries_.contains(id); });
  };
  for (auto& [token, posting] : token_postings_) keep_live(posting);
  for (auto& [gram, posting] : gram_postings_) keep_live(posting);
  stale_postings_ = 0;
}

bool SearchCatalog::is_unchanged(std::string_view key, const std::string& normalized,
                                 const SearchResult& result) const {
  std::shared_lock lock(mutex_);
  const auto it = ids_.find(std::string(key));
  if (it == ids_.end()) return false;
  const Entry& entry = entries_.at(it->second);
  return entry.normalized == normalized && entry.result == result;
}

UpsertOutcome SearchCatalog::upsert(std::string_view key, std::string_view text,
                                    SearchResult result) {
  if (key.empty() || key.size() > kMaxKeyBytes) return UpsertOutcome::Ignored;
  auto action = result.action_address();
  if (!action) return UpsertOutcome::Ignored;
  if (resource_of_action_) {
    auto resource = resource_of_action_(*action);
    if (!resource || *resource != key) return UpsertOutcome::Ignored;
  }
  // Normalising and tokenising happen before the lock is taken; an entry that did not change
  // (most of them when a whole workbook is indexed again) is found before tokenising.
  std::string normalized = normalize_search_text(bounded(text, kMaxIndexedBytes));
  if (is_unchanged(key, normalized, result)) return UpsertOutcome::Unchanged;
  std::vector<std::string> tokens = index_tokens(normalized);
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  std::vector<std::string> grams = index_grams(tokens);

  std::unique_lock lock(mutex_);
  const std::uint64_t id = next_id_;
  std::uint64_t sequence = id;
  if (auto it = ids_.find(std::string(key)); it != ids_.end()) {
    auto old = entries_.find(it->second);
    if (old->second.normalized == normalized && old->second.result == result) {
      return UpsertOutcome::Unchanged;
    }
    sequence = old->second.sequence;
    remove_postings(old->second);
    entries_.erase(old);
    it->second = id;
  } else {
    ids_.emplace(std::string(key), id);
  }
  ++next_id_;
  Entry& entry = entries_[id];
  entry = Entry{std::string(key), std::move(normalized), std::move(tokens),
                std::move(grams), std::move(result),     sequence};
  add_postings(id, entry);
  compact_postings();
  ++revision_;
  return UpsertOutcome::Stored;
}

bool SearchCatalog::remove(std::string_view key) {
  std::unique_lock lock(mutex_);
  auto it = ids_.find(std::string(key));
  if (it == ids_.end()) return false;
  auto entry = entries_.find(it->second);
  remove_postings(entry->second);
  entries_.erase(entry);
  ids_.erase(it);
  compact_postings();
  ++revision_;
  return true;
}

bool SearchCatalog::contains(std::string_view key) const {
  std::shared_lock lock(mutex_);
  return ids_.contains(std::string(key));
}

std::vector<std::uint64_t> SearchCatalog::matches(std::string_view query) const {
  std::vector<std::string> words =
      index_tokens(normalize_search_text(bounded(query, kMaxQueryBytes)));
  if (words.empty()) return {};
  const auto current = [&](std::uint64_t id) { return entries_.contains(id); };
  std::optional<std::vector<std::uint64_t>> result;
  for (const auto& word : words) {
    std::vector<std::uint64_t> found;
    if (utf8::char_count(word) >= 3) {
      // Entries holding every gram of the word, then checked for the word itself.
      std::optional<std::vector<std::uint64_t>> candidates;
      for (const auto& gram : index_grams({word})) {
        auto it = gram_postings_.find(gram);
        if (it == gram_postings_.end()) return {};
        const auto& ids = it->second.ids;
        candidates = candidates ? intersect(*candidates, ids) : ids;
        if (candidates->empty()) return {};
      }
      for (std::uint64_t id : *candidates) {
        const auto entry = entries_.find(id);
        if (entry != entries_.end() && entry->second.normalized.find(word) != std::string::npos) {
          found.push_back(id);
        }
      }
    } else {
      for (auto it = token_postings_.lower_bound(word);
           it != token_postings_.end() && it->first.starts_with(word); ++it) {
        std::copy_if(it->second.ids.begin(), it->second.ids.end(), std::back_inserter(found),
                     current);
      }
      std::sort(found.begin(), found.end());
      found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    result = result ? intersect(*result, found) : std::move(found);
    if (result->empty()) return {};
  }
  // Rank: an exact word beats a word prefix, which beats a match inside a word; then the order
  // of first indexing.
  auto rank = [&](const Entry& e) {
    int score = 0;
    for (const auto& word : words) {
      auto it = std::lower_bound(e.tokens.begin(), e.tokens.end(), word);
      if (it != e.tokens.end() && *it == word) {
        score += 3;
      } else if (it != e.tokens.end() && it->starts_with(word)) {
        score += 2;
      } else {
        score += 1;
      }
    }
    return score;
  };
  std::vector<std::tuple<int, std::uint64_t, std::uint64_t>> ranked;
  ranked.reserve(result->size());
  for (std::uint64_t id : *result) {
    const Entry& e = entries_.at(id);
    ranked.emplace_back(-rank(e), e.sequence, id);
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::uint64_t> ordered;
  ordered.reserve(ranked.size());
  for (auto& [score, sequence, id] : ranked) ordered.push_back(id);
  return ordered;
}

std::vector<SearchResult> SearchCatalog::search_limited(std::string_view query,
                                                        std::size_t limit) const {
  limit = std::min(limit, kMaxResults);
  std::shared_lock lock(mutex_);
  std::vector<SearchResult> out;
  for (std::uint64_t id : matches(query)) {
    if (out.size() >= limit) break;
    out.push_back(entries_.at(id).result);
  }
  return out;
}

SearchPage SearchCatalog::query_page(std::string_view query, std::optional<SearchCursor> cursor,
                                     std::size_t page_size) const {
  page_size = std::clamp<std::size_t>(page_size, 1, kMaxResults);
  std::shared_lock lock(mutex_);
  SearchPage page;
  page.revision = revision_;
  // A cursor of an older revision starts over: the results it pointed into have changed.
  std::size_t offset = (cursor && cursor->revision == revision_) ? cursor->offset : 0;
  std::vector<std::uint64_t> ids = matches(query);
  page.total = ids.size();
  for (std::size_t i = offset; i < ids.size() && page.results.size() < page_size; ++i) {
    page.results.push_back(entries_.at(ids[i]).result);
  }
  std::size_t end = offset + page.results.size();
  if (end < ids.size()) page.next = SearchCursor{revision_, end};
  return page;
}

bool SearchCatalog::cursor_is_current(const SearchCursor& cursor) const {
  std::shared_lock lock(mutex_);
  return cursor.revision == revision_;
}

SearchStats SearchCatalog::stats() const {
  std::shared_lock lock(mutex_);
  return {entries_.size(), token_postings_.size(), gram_postings_.size(), revision_};
}

}  // namespace zarn::ui::search::provider
