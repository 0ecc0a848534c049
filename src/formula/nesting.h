#pragma once
// Fixed bounds on how deep evaluation nests on the native stack. They depend on formulas alone,
// never on the build or the thread, so every thread computes the same values.

#include <cstddef>
#include <cstdint>

namespace quillo {

// Levels of operators and function calls one formula may nest; deeper nesting is "#ERROR!".
inline constexpr std::uint32_t kMaxFormulaNesting = 1024;

// A formula cell reached deeper than this many levels is evaluated from the recalculation's
// explicit stack instead, so chains of any length nest at most this much plus one formula.
inline constexpr std::uint32_t kMaxCellNesting = 192;

// The stack that recalculation runs on (see evaluation_stack.h). The deepest evaluation the
// limits above allow takes about 2 MB in release builds and 13 MB with AddressSanitizer.
inline constexpr std::size_t kEvaluationStackBytes = std::size_t{64} << 20;

}  // namespace quillo
