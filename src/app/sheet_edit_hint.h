#pragma once
// A cell edit of one sheet that the shell dispatched itself: between these two heads only that
// sheet's cells changed, so the refresh need not read the other sheets again.

#include <cstddef>
#include <vector>

#include "actions/action_types.h"
#include "runtime/crdt/value.h"

namespace quillo {

struct SheetEditHint {
  std::vector<zarn::crdt::ChangeHash> before;
  std::vector<zarn::crdt::ChangeHash> after;
  std::size_t sheet = 0;
  std::vector<CellWrite> writes;  // as the action carried them, in order
};

}  // namespace quillo
