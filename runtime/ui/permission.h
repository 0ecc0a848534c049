#pragma once
// What a widget may do while painting or handling input (open links, read the clipboard).
// The permissive context allows everything; screenshots and tests use it.

#include <string_view>

namespace zarn::ui::permission {

class PermissionContext {
 public:
  static PermissionContext permissive() { return PermissionContext(true); }
  static PermissionContext denied() { return PermissionContext(false); }
  bool allows(std::string_view /*capability*/) const { return allow_all_; }

 private:
  explicit PermissionContext(bool allow_all) : allow_all_(allow_all) {}
  bool allow_all_;
};

}  // namespace zarn::ui::permission
