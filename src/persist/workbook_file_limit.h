#pragma once
// The largest workbook file, shared by the saver and the loader so that whatever is saved can
// be loaded again.

#include <cstddef>

namespace quillo {

inline constexpr std::size_t kMaxWorkbookFileBytes = std::size_t{256} << 20;

}  // namespace quillo
