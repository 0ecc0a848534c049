// The settings file is outside input: any bytes must give some locale, never a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/locale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quillo::read_locale_setting(text);
  return 0;
}
