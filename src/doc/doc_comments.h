#pragma once
// Comment threads of a sheet: "comments" maps a thread id to {"author", "body", "resolved",
// "c0", "r0", "c1", "r1"}; "comment_replies" maps a reply id to {"parent_id", "author", "body"}.
// Older documents nest replies in a thread's own "replies" map, which is read but never written.
// After a merge, every concurrent "comments" and "comment_replies" map counts.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/annotations.h"
#include "runtime/crdt/document.h"

namespace quillo {

// Valid threads with their replies, each reply listed once, all sorted by id.
std::vector<CommentThread> doc_read_comments(const zarn::crdt::Document& doc, std::size_t index);
// Writes the thread, then each of its replies into "comment_replies".
void doc_write_comment(zarn::crdt::Document& doc, std::size_t index, const CommentThread& thread);
void doc_write_replies(zarn::crdt::Document& doc, std::size_t index, std::string_view thread_id,
                       const CommentReply& reply);
// These act on every concurrent thread entry that is a map and create nothing.
void doc_edit_comment_body(zarn::crdt::Document& doc, std::size_t index, std::string_view thread_id,
                           std::string_view body);
void doc_set_comment_resolved(zarn::crdt::Document& doc, std::size_t index,
                              std::string_view thread_id, bool resolved);
// Removes the thread and every reply that answers it.
void doc_delete_comment(zarn::crdt::Document& doc, std::size_t index, std::string_view thread_id);
// The same for several threads in one pass over the replies.
void doc_delete_comments(zarn::crdt::Document& doc, std::size_t index,
                         const std::unordered_set<std::string>& thread_ids);

}  // namespace quillo
