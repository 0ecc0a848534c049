#pragma once
// The failure of an import: one readable message naming what was wrong and where.

#include <string>

namespace quillo {

struct ImportError {
  std::string message;
};

}  // namespace quillo
