#pragma once
// Per-draw records that toolkit widgets leave behind for the next events and for the
// accessibility bridge. A fresh, empty set is made for every draw.

#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/ui/geometry.h"

namespace zarn::ui::widget {

struct FrameMaps {
  std::unordered_map<std::string, Rect> regions;  // widget id to the rectangle it drew in
  std::unordered_map<std::string, Rect> carets;   // widget id to its caret, while focused
  std::vector<std::string> focus_order;           // ids of focusable widgets, in drawing order
};

inline FrameMaps new_frame_maps() {
  return {};
}

}  // namespace zarn::ui::widget
