#pragma once
// What an action is about, in words: a label, the application it comes from and its target.

#include <optional>
#include <string>
#include <string_view>

namespace zarn::actions {

struct SourceApplication {
  std::string id;            // reverse-domain identifier
  std::string display_name;  // shown to people
  friend bool operator==(const SourceApplication&, const SourceApplication&) = default;
};

// A resource named by its address, with the kind and title a client shows for it.
struct ActionTarget {
  std::string address;
  std::string kind;
  std::string title;
  friend bool operator==(const ActionTarget&, const ActionTarget&) = default;
};

struct ActionContext {
  std::string label;
  std::optional<SourceApplication> source;
  std::optional<ActionTarget> target;

  ActionContext() = default;
  explicit ActionContext(std::string label_text) : label(std::move(label_text)) {}

  ActionContext& with_source_application(std::string id, std::string display_name);
  ActionContext& with_target(ActionTarget target_value);

  friend bool operator==(const ActionContext&, const ActionContext&) = default;
};

// "SetCell", "set_cell" and "set-cell" all read as "Set cell": words split at case changes,
// "_", "-" and blanks, lower-cased, the first capitalised (ASCII only; other bytes kept).
std::string humanize_identifier(std::string_view identifier);

}  // namespace zarn::actions
