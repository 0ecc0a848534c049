#pragma once
// The Unicode facts the engine needs, all answered by ICU's C API in one place.

#include <string>
#include <string_view>

namespace quillo {

// Unicode White_Space property.
bool is_white_space(char32_t code);

// `text` without white space at either end (a view into `text`).
std::string_view trim_white_space(std::string_view text);

// Full case mappings (ß upper-cases to SS); malformed bytes pass through unchanged.
std::string to_upper_full(std::string_view text);
std::string to_lower_full(std::string_view text);

// ASCII-only case mappings, for rules that fold A-Z and a-z alone.
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

bool is_alphabetic(char32_t code);

}  // namespace quillo
