#include "doc/doc_comments.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "doc/doc_containers.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

namespace {

std::optional<CommentThread> read_thread(const Document& doc, const ObjId& entry, std::string id) {
  auto author = text_value(doc.get(entry, "author"));
  auto body = text_value(doc.get(entry, "body"));
  const auto c0 = u32_value(doc.get(entry, "c0"));
  const auto r0 = u32_value(doc.get(entry, "r0"));
  const auto c1 = u32_value(doc.get(entry, "c1"));
  const auto r1 = u32_value(doc.get(entry, "r1"));
  if (!author || !body || !c0 || !r0 || !c1 || !r1) return std::nullopt;
  CommentThread thread{std::move(id),
                       std::move(*author),
                       std::move(*body),
                       {},
                       *c0,
                       *r0,
                       *c1,
                       *r1,
                       is_true_value(doc.get(entry, "resolved"))};
  if (const auto legacy = doc_lookup_map(doc, entry, "replies")) {
    for (auto& reply_id : doc.keys(*legacy)) {
      const auto reply = doc_lookup_map(doc, *legacy, reply_id);
      if (!reply) continue;
      auto reply_author = text_value(doc.get(*reply, "author"));
      auto reply_body = text_value(doc.get(*reply, "body"));
      if (!reply_author || !reply_body) continue;
      thread.replies.push_back(
          {std::move(reply_id), std::move(*reply_author), std::move(*reply_body)});
    }
  }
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
  std::vector<CommentThread> threads;
  std::unordered_map<std::string, std::size_t> by_id;
  for (const ObjId& map : doc_sheet_submap(doc, index, "comments")) {
    for (auto& id : doc.keys(map)) {
      if (by_id.contains(id)) continue;
      const auto entry = doc_lookup_map(doc, map, id);
      if (!entry) continue;
      if (auto thread = read_thread(doc, *entry, id)) {
        by_id.emplace(id, threads.size());
        threads.push_back(std::move(*thread));
      }
    }
  }
  // The legacy reply ids of each thread, so that spotting a copy stays one lookup per reply.
  std::vector<std::unordered_set<std::string>> legacy_ids(threads.size());
  for (std::size_t i = 0; i < threads.size(); ++i) {
    for (const auto& reply : threads[i].replies) legacy_ids[i].insert(reply.id);
  }
  std::unordered_set<std::string> taken;
  for (const ObjId& map : doc_sheet_submap(doc, index, "comment_replies")) {
    for (auto& id : doc.keys(map)) {
      if (taken.contains(id)) continue;
      const auto entry = doc_lookup_map(doc, map, id);
      if (!entry) continue;
      const auto parent = text_value(doc.get(*entry, "parent_id"));
      auto author = text_value(doc.get(*entry, "author"));
      auto body = text_value(doc.get(*entry, "body"));
      if (!parent || !author || !body) continue;
      taken.insert(id);
      const auto thread = by_id.find(*parent);
      if (thread == by_id.end()) continue;
      // A legacy reply copied into "comment_replies" by an earlier rewrite is the same reply.
      if (legacy_ids[thread->second].contains(id)) continue;
      threads[thread->second].replies.push_back(
          {std::move(id), std::move(*author), std::move(*body)});
    }
  }
  for (auto& thread : threads) {
    std::stable_sort(thread.replies.begin(), thread.replies.end(),
                     [](const CommentReply& a, const CommentReply& b) { return a.id < b.id; });
  }
  std::stable_sort(threads.begin(), threads.end(),
                   [](const CommentThread& a, const CommentThread& b) { return a.id < b.id; });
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
  for (const ObjId& map : doc_sheet_submap(doc, index, "comments")) {
    for (const auto& id : thread_ids) (void)doc.delete_key(map, id);
  }
  for (const ObjId& map : doc_sheet_submap(doc, index, "comment_replies")) {
    for (const auto& id : doc.keys(map)) {
      const auto entry = doc_lookup_map(doc, map, id);
      if (!entry) continue;
      const auto parent = text_value(doc.get(*entry, "parent_id"));
      if (parent && thread_ids.contains(*parent)) (void)doc.delete_key(map, id);
    }
  }
}

}  // namespace quillo
