#include "doc/doc_comments.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "doc/doc_containers.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

namespace {

using zarn::crdt::Value;
using Fields = std::span<const std::optional<Value>>;

constexpr std::array<std::string_view, 8> kThreadFields = {"author", "body", "c0",       "r0",
                                                           "c1",     "r1",   "resolved", "replies"};
constexpr std::array<std::string_view, 2> kLegacyReplyFields = {"author", "body"};
constexpr std::array<std::string_view, 3> kReplyFields = {"parent_id", "author", "body"};

// Sorted by id, equal ids kept in their order; through an index, so each record moves once.
template <class Record>
std::vector<Record> sorted_by_id(std::vector<Record> records) {
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return records[a].id < records[b].id; });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const std::size_t i : order) sorted.push_back(std::move(records[i]));
  return sorted;
}

// The thread's legacy nested replies that have an author and a body, sorted by id.
std::vector<CommentReply> read_legacy_replies(const Document& doc, const ObjId& legacy) {
  std::vector<CommentReply> replies;
  doc.for_each_record(legacy, kLegacyReplyFields, [&](std::string_view id, Fields fields) {
    auto author = text_value(fields[0]);
    auto body = text_value(fields[1]);
    if (author && body) replies.push_back({std::string(id), std::move(*author), std::move(*body)});
  });
  return sorted_by_id(std::move(replies));
}

// The legacy replies and the others, by id; a legacy reply copied into "comment_replies" by an
// earlier rewrite is the same reply and is listed once.
std::vector<CommentReply> merge_replies(std::vector<CommentReply> legacy,
                                        std::vector<CommentReply> added) {
  if (added.empty()) return legacy;
  added = sorted_by_id(std::move(added));
  std::vector<CommentReply> merged;
  merged.reserve(legacy.size() + added.size());
  auto next_legacy = legacy.begin();
  for (auto& reply : added) {
    while (next_legacy != legacy.end() && next_legacy->id < reply.id) {
      merged.push_back(std::move(*next_legacy++));
    }
    if (next_legacy != legacy.end() && next_legacy->id == reply.id) continue;
    merged.push_back(std::move(reply));
  }
  std::move(next_legacy, legacy.end(), std::back_inserter(merged));
  return merged;
}

std::optional<CommentThread> read_thread(const Document& doc, std::string_view id, Fields fields) {
  auto author = text_value(fields[0]);
  auto body = text_value(fields[1]);
  const auto c0 = u32_value(fields[2]);
  const auto r0 = u32_value(fields[3]);
  const auto c1 = u32_value(fields[4]);
  const auto r1 = u32_value(fields[5]);
  if (!author || !body || !c0 || !r0 || !c1 || !r1) return std::nullopt;
  CommentThread thread{
      std::string(id),         std::move(*author), std::move(*body), {}, *c0, *r0, *c1, *r1,
      is_true_value(fields[6])};
  if (const auto legacy = map_value(fields[7])) thread.replies = read_legacy_replies(doc, *legacy);
  return thread;
}

// The thread entries of every concurrent "comments" map that holds the id as a map.
std::vector<ObjId> thread_entries(const Document& doc, std::size_t index,
                                  std::string_view thread_id) {
  std::vector<ObjId> entries;
  for (const ObjId& map : doc_sheet_submap(doc, index, "comments")) {
    if (auto entry = doc_lookup_map(doc, map, thread_id)) entries.push_back(*entry);
  }
  return entries;
}

}  // namespace

std::vector<CommentThread> doc_read_comments(const Document& doc, std::size_t index) {
  // A thread id counts once, from the first map that holds it validly: maps are read in the
  // library's order and sorting keeps the first of equal ids.
  std::vector<CommentThread> threads;
  for (const ObjId& map : doc_sheet_submap(doc, index, "comments")) {
    doc.for_each_record(map, kThreadFields, [&](std::string_view id, Fields fields) {
      if (auto thread = read_thread(doc, id, fields)) threads.push_back(std::move(*thread));
    });
  }
  threads = sorted_by_id(std::move(threads));
  threads.erase(
      std::unique(threads.begin(), threads.end(),
                  [](const CommentThread& a, const CommentThread& b) { return a.id == b.id; }),
      threads.end());
  // Each thread holds its legacy replies, sorted; the others are gathered beside it.
  std::vector<std::vector<CommentReply>> added(threads.size());
  const auto reply_maps = doc_sheet_submap(doc, index, "comment_replies");
  // Within one map every id is unique; only several concurrent maps need the ids taken so far.
  const bool several_maps = reply_maps.size() > 1;
  std::unordered_set<std::string> taken;
  for (const ObjId& map : reply_maps) {
    doc.for_each_record(map, kReplyFields, [&](std::string_view id, Fields fields) {
      if (several_maps && taken.contains(std::string(id))) return;
      const auto* parent = fields[0] ? std::get_if<std::string>(&*fields[0]) : nullptr;
      auto author = text_value(fields[1]);
      auto body = text_value(fields[2]);
      if (parent == nullptr || !author || !body) return;
      if (several_maps) taken.emplace(id);
      const auto thread = std::lower_bound(
          threads.begin(), threads.end(), *parent,
          [](const CommentThread& t, const std::string& parent_id) { return t.id < parent_id; });
      if (thread == threads.end() || thread->id != *parent) return;
      added[static_cast<std::size_t>(thread - threads.begin())].push_back(
          {std::string(id), std::move(*author), std::move(*body)});
    });
  }
  for (std::size_t i = 0; i < threads.size(); ++i) {
    threads[i].replies = merge_replies(std::move(threads[i].replies), std::move(added[i]));
  }
  return threads;
}

void doc_write_comment(Document& doc, std::size_t index, const CommentThread& thread) {
  const auto comments = doc_sheet_submap_or_create(doc, index, "comments");
  if (!comments) return;
  const ObjId entry = doc_map_entry_or_create(doc, *comments, thread.id);
  (void)doc.put(entry, "author", thread.author);
  (void)doc.put(entry, "body", thread.body);
  (void)doc.put(entry, "resolved", thread.resolved);
  (void)doc.put(entry, "c0", std::int64_t{thread.c0});
  (void)doc.put(entry, "r0", std::int64_t{thread.r0});
  (void)doc.put(entry, "c1", std::int64_t{thread.c1});
  (void)doc.put(entry, "r1", std::int64_t{thread.r1});
  for (const auto& reply : thread.replies) doc_write_replies(doc, index, thread.id, reply);
}

void doc_write_replies(Document& doc, std::size_t index, std::string_view thread_id,
                       const CommentReply& reply) {
  const auto replies = doc_sheet_submap_or_create(doc, index, "comment_replies");
  if (!replies) return;
  const ObjId entry = doc_map_entry_or_create(doc, *replies, reply.id);
  (void)doc.put(entry, "parent_id", std::string(thread_id));
  (void)doc.put(entry, "author", reply.author);
  (void)doc.put(entry, "body", reply.body);
}

void doc_edit_comment_body(Document& doc, std::size_t index, std::string_view thread_id,
                           std::string_view body) {
  for (const ObjId& entry : thread_entries(doc, index, thread_id)) {
    (void)doc.put(entry, "body", std::string(body));
  }
}

void doc_set_comment_resolved(Document& doc, std::size_t index, std::string_view thread_id,
                              bool resolved) {
  for (const ObjId& entry : thread_entries(doc, index, thread_id)) {
    (void)doc.put(entry, "resolved", resolved);
  }
}

void doc_delete_comment(Document& doc, std::size_t index, std::string_view thread_id) {
  doc_delete_comments(doc, index, {std::string(thread_id)});
}

void doc_delete_comments(Document& doc, std::size_t index,
                         const std::unordered_set<std::string>& thread_ids) {
  if (thread_ids.empty()) return;
  // Deleted in id order, which is mostly the order the entries were made in: a walk through the
  // map's memory instead of a jump per id.
  std::vector<std::string_view> ordered(thread_ids.begin(), thread_ids.end());
  std::sort(ordered.begin(), ordered.end());
  for (const ObjId& map : doc_sheet_submap(doc, index, "comments")) {
    for (const auto id : ordered) (void)doc.delete_key(map, id);
  }
  for (const ObjId& map : doc_sheet_submap(doc, index, "comment_replies")) {
    std::vector<std::string> doomed;
    static constexpr std::array<std::string_view, 1> kParent = {"parent_id"};
    doc.for_each_record(map, kParent, [&](std::string_view id, Fields fields) {
      const auto parent = text_value(fields[0]);
      if (parent && thread_ids.contains(*parent)) doomed.emplace_back(id);
    });
    // In key order, so the change is the same whatever order the map's entries are kept in.
    std::sort(doomed.begin(), doomed.end());
    for (const auto& id : doomed) (void)doc.delete_key(map, id);
  }
}

}  // namespace quillo
