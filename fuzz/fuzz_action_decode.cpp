// Decodes arbitrary bytes as an action and as an operation. Whatever decodes must encode again
// (decoded texts are valid UTF-8) and read back to the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "actions/action_json.h"
#include "actions/action_json_reader.h"

namespace {

template <class T, class Read>
void check_round_trip(std::span<const std::uint8_t> bytes, std::string_view kind, Read read) {
  auto value = read(bytes);
  if (!value) return;
  auto encoded = quillo::encode_action_payload(std::string(kind), *value);
  if (!encoded) std::abort();
  auto back = read(std::span<const std::uint8_t>(encoded->payload));
  if (!back || !(*back == *value)) std::abort();
  auto again = quillo::encode_action_payload(std::string(kind), *back);
  if (!again || again->payload != encoded->payload) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check_round_trip<quillo::QuilloAction>(bytes, quillo::kActionKind, quillo::read_quillo_action);
  check_round_trip<quillo::QuilloOperation>(bytes, quillo::kOperationKind,
                                            quillo::read_quillo_operation);
  return 0;
}
