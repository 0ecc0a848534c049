#pragma once
// Accessibility nodes: the tree that assistive tools read, rebuilt by widgets on request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/geometry.h"

namespace zarn::ui::a11y {

// Role codes understood by the accessibility bridge.
enum class Role : std::uint16_t {
  Unknown = 0,
  Toolbar = 4,
  TabList = 5,
  Tab = 6,
  List = 8,
  ListItem = 9,
  Grid = 10,
  Row = 11,
  Cell = 12,
  Menu = 13,
  MenuItem = 14,
  Button = 17,
  TextInput = 25,
  Application = 36,
  // A line whose text changes as things happen; screen readers announce the new text.
  Status = 40,
};

// How an element is activated: the default action (a click or Enter) or a keyboard press
// of the focused element; the others are for the bridge's focus and scroll requests.
// Menu opens the element's own menu (a second action beside the default one).
enum class ActivationKind : std::uint8_t {
  Default = 0,
  Press = 1,
  Focus = 2,
  ScrollIntoView = 3,
  Menu = 4
};

// Accessible texts are cut to this many characters: a screen reader reads a line or two, and
// the toolkit lays out whatever text it is handed, on the UI thread.
inline constexpr std::size_t kMaxAccessChars = 300;

// The part of `text` that an accessible text keeps: all of it when it fits, else its first
// kMaxAccessChars characters.
std::string_view access_text_head(std::string_view text);
// `text` as it is handed to the toolkit: its head, followed by "…" when it was cut.
std::string bounded_access_text(std::string_view text);

// 64-bit FNV-1a of the id's bytes followed by one 0xff byte (so "" and absent ids differ).
std::uint64_t access_key(std::string_view id);

struct AccessNode {
  Role role = Role::Unknown;
  std::string name;
  std::string description;
  std::optional<std::string> value;
  std::string id;
  std::uint64_t key = 0;
  std::optional<Rect> bounds;
  std::optional<std::uint32_t> position;  // 1-based among like siblings
  std::optional<std::uint32_t> set_size;
  bool focused = false;
  bool focusable = false;
  bool selected = false;
  bool busy = false;
  // The node has a menu of its own, opened by activating it with ActivationKind::Menu.
  bool has_menu = false;
  std::vector<AccessNode> children;

  AccessNode() = default;
  AccessNode(Role r, std::string n) : role(r), name(std::move(n)) {}

  // Setting the id also sets the key.
  AccessNode& set_id(std::string_view new_id);
  AccessNode&& with_id(std::string_view new_id) && { return std::move(set_id(new_id)); }
  AccessNode&& with_children(std::vector<AccessNode> nodes) && {
    children = std::move(nodes);
    return std::move(*this);
  }
  // Depth-first search by id; null when absent.
  const AccessNode* find(std::string_view wanted) const;
};

}  // namespace zarn::ui::a11y
