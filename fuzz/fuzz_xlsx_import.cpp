// Arbitrary bytes as an XLSX file: every input ends in snapshots or an error value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interchange/xlsx/xlsx_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result =
      quillo::import_xlsx_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)result;
  return 0;
}
