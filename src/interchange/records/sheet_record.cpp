#include "interchange/records/sheet_record.h"

namespace quillo {

const char* sheet_error_name(SheetErrorKind kind) {
  static constexpr const char* kNames[] = {"Div0", "NA",  "Name",  "Null",
                                           "Num",  "Ref", "Value", "GettingData"};
  return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace quillo
