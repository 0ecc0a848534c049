#include "formula/function_families.h"

namespace quillo {

FamilyResult call_text_function(EvalContext&, std::string_view, ArgList) { return std::nullopt; }

}  // namespace quillo
