/*
 * Pipes the inflated chunks of one package part straight into an XML reader and then finishes the
 * parse, so the part is never held whole.
 */
#include "interchange/package/package_part.h"

namespace quillo {

std::expected<void, std::string> read_xml_part(ZipReader& package, std::string_view part,
                                               XmlHandler& handler) {
  XmlReader reader(std::string(part), handler);
  auto streamed = package.stream(part, [&](std::string_view chunk) { return reader.feed(chunk); });
  if (!streamed) return streamed;
  return reader.finish();
}

}  // namespace quillo
