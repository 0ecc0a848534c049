#pragma once
// Numbers in XML values and attributes as the peers read them: the XML white space around
// them (space, tab, CR, LF) is not part of the number. Some generators write "<v> 41</v>".

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillo {

// `text` without the XML white space at both ends.
std::string_view trim_xml_space(std::string_view text);

std::optional<double> parse_xml_decimal(std::string_view text);
std::optional<std::uint64_t> parse_xml_unsigned(std::string_view text);

}  // namespace quillo
