#pragma once
// What an annotation card's button does, recorded with the button when the card is drawn and
// handed back by the press (or the accessible activation) that hits it.

#include <cstdint>
#include <string>
#include <variant>

namespace quillo {

namespace annotation {

// Jumps to the first cell of the annotation's range.
struct Open {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  friend bool operator==(const Open&, const Open&) = default;
};
struct EditChart {
  std::string chart_id;
  friend bool operator==(const EditChart&, const EditChart&) = default;
};
struct DeleteChart {
  std::string chart_id;
  friend bool operator==(const DeleteChart&, const DeleteChart&) = default;
};
struct ReplyToComment {
  std::string comment_id;
  friend bool operator==(const ReplyToComment&, const ReplyToComment&) = default;
};
struct EditComment {
  std::string comment_id;
  friend bool operator==(const EditComment&, const EditComment&) = default;
};
// `resolved` is the state to set.
struct SetCommentResolved {
  std::string comment_id;
  bool resolved = false;
  friend bool operator==(const SetCommentResolved&, const SetCommentResolved&) = default;
};
struct DeleteComment {
  std::string comment_id;
  friend bool operator==(const DeleteComment&, const DeleteComment&) = default;
};

}  // namespace annotation

using AnnotationCommand =
    std::variant<annotation::Open, annotation::EditChart, annotation::DeleteChart,
                 annotation::ReplyToComment, annotation::EditComment,
                 annotation::SetCommentResolved, annotation::DeleteComment>;

}  // namespace quillo
