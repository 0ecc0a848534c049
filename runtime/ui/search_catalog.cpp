#include "runtime/ui/search_catalog.h"

#include <algorithm>
#include <iterator>
#include <mutex>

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

void SearchCatalog::remove_postings(std::uint64_t id, const Entry& entry) {
  for (const auto& token : entry.tokens) {
    auto it = token_postings_.find(token);
    if (it == token_postings_.end()) continue;
    it->second.erase(id);
    if (it->second.empty()) token_postings_.erase(it);
  }
  for (const auto& gram : entry.grams) {
    auto it = gram_postings_.find(gram);
    if (it == gram_postings_.end()) continue;
    it->second.erase(id);
    if (it->second.empty()) gram_postings_.erase(it);
  }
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
  // Normalising and tokenising happen before the lock is taken.
  std::string normalized = normalize_search_text(bounded(text, kMaxIndexedBytes));
  std::vector<std::string> tokens = index_tokens(normalized);
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  std::vector<std::string> grams = index_grams(tokens);

  std::unique_lock lock(mutex_);
  std::uint64_t id;
  if (auto it = ids_.find(std::string(key)); it != ids_.end()) {
    id = it->second;
    Entry& old = entries_.at(id);
    if (old.normalized == normalized && old.result == result) return UpsertOutcome::Unchanged;
    remove_postings(id, old);
  } else {
    id = next_id_++;
    ids_.emplace(std::string(key), id);
  }
  for (const auto& token : tokens) token_postings_[token].insert(id);
  for (const auto& gram : grams) gram_postings_[gram].insert(id);
  entries_[id] = Entry{std::string(key), std::move(normalized), std::move(tokens),
                       std::move(grams), std::move(result),     id};
  ++revision_;
  return UpsertOutcome::Stored;
}

bool SearchCatalog::remove(std::string_view key) {
  std::unique_lock lock(mutex_);
  auto it = ids_.find(std::string(key));
  if (it == ids_.end()) return false;
  std::uint64_t id = it->second;
  remove_postings(id, entries_.at(id));
  entries_.erase(id);
  ids_.erase(it);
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
  std::optional<std::vector<std::uint64_t>> result;
  for (const auto& word : words) {
    std::vector<std::uint64_t> found;
    if (utf8::char_count(word) >= 3) {
      // Entries holding every gram of the word, then checked for the word itself.
      std::optional<std::vector<std::uint64_t>> candidates;
      for (const auto& gram : index_grams({word})) {
        auto it = gram_postings_.find(gram);
        if (it == gram_postings_.end()) return {};
        std::vector<std::uint64_t> ids(it->second.begin(), it->second.end());
        candidates = candidates ? intersect(*candidates, ids) : std::move(ids);
        if (candidates->empty()) return {};
      }
      for (std::uint64_t id : *candidates) {
        if (entries_.at(id).normalized.find(word) != std::string::npos) found.push_back(id);
      }
    } else {
      std::set<std::uint64_t> ids;
      for (auto it = token_postings_.lower_bound(word);
           it != token_postings_.end() && it->first.starts_with(word); ++it) {
        ids.insert(it->second.begin(), it->second.end());
      }
      found.assign(ids.begin(), ids.end());
    }
    result = result ? intersect(*result, found) : std::move(found);
    if (result->empty()) return {};
  }
  // Rank: an exact word beats a word prefix, which beats a match inside a word.
  auto rank = [&](std::uint64_t id) {
    const Entry& e = entries_.at(id);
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
  std::vector<std::pair<int, std::uint64_t>> ranked;
  ranked.reserve(result->size());
  for (std::uint64_t id : *result) ranked.emplace_back(-rank(id), id);
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::uint64_t> ordered;
  ordered.reserve(ranked.size());
  for (auto& [score, id] : ranked) ordered.push_back(id);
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
