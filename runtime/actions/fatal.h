#pragma once
// Stops the process when an invariant that cannot fail did fail, naming the expectation.

#include <string_view>

namespace zarn::actions {

[[noreturn]] void fatal_stop(std::string_view expectation);

}  // namespace zarn::actions
