#pragma once
// Streams one XML part of a ZIP package through the XML reader without holding it whole.

#include <expected>
#include <string_view>

#include "interchange/package/xml_reader.h"
#include "interchange/package/zip_reader.h"

namespace quillo {

std::expected<void, std::string> read_xml_part(ZipReader& package, std::string_view part,
                                               XmlHandler& handler);

}  // namespace quillo
