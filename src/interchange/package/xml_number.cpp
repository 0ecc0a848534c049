/*
 * Strips the four XML white-space characters from both ends of a value before handing it to the
 * model's number parsers; white space inside the value is left for those parsers to judge.
 */
#include "interchange/package/xml_number.h"

#include "model/number_text.h"

namespace quillo {

namespace {

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Returns a view into the same buffer, so it lives only as long as `text` does.
std::string_view trim_xml_space(std::string_view text) {
  while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_xml_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> parse_xml_decimal(std::string_view text) {
  return parse_decimal(trim_xml_space(text));
}

std::optional<std::uint64_t> parse_xml_unsigned(std::string_view text) {
  return parse_unsigned(trim_xml_space(text));
}

}  // namespace quillo
