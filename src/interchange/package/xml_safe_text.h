#pragma once
// XML 1.0 cannot carry most control characters, not even as character references, and a single
// one makes the whole file unreadable. Exported text passes through here first.

#include <string>
#include <string_view>

namespace quillo {

// True for characters XML 1.0 cannot hold: C0 controls other than tab, LF and CR, and
// U+FFFE and U+FFFF.
bool is_xml_forbidden_char(char32_t c);

// `text` with every forbidden character and every malformed UTF-8 byte replaced by U+FFFD.
std::string xml_safe_text(std::string_view text);

}  // namespace quillo
