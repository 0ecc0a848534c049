#pragma once
// Charts and comment threads of a sheet as read from and written to the workbook document.

#include <cstdint>
#include <string>
#include <vector>

#include "doc/chart_kind.h"

namespace quillo {

struct ChartRecord {
  std::string id;
  std::string title;
  ChartKind kind = ChartKind::Column;
  std::uint32_t c0 = 0;
  std::uint32_t r0 = 0;
  std::uint32_t c1 = 0;
  std::uint32_t r1 = 0;
  friend bool operator==(const ChartRecord&, const ChartRecord&) = default;
};

// A reply belongs to the thread that holds it.
struct CommentReply {
  std::string id;
  std::string author;
  std::string body;
  friend bool operator==(const CommentReply&, const CommentReply&) = default;
};

struct CommentThread {
  std::string id;
  std::string author;
  std::string body;
  std::vector<CommentReply> replies;  // sorted by id
  std::uint32_t c0 = 0;
  std::uint32_t r0 = 0;
  std::uint32_t c1 = 0;
  std::uint32_t r1 = 0;
  bool resolved = false;
  friend bool operator==(const CommentThread&, const CommentThread&) = default;
};

}  // namespace quillo
