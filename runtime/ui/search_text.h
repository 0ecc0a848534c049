#pragma once
// Text normalisation for search: case-folded, with every run of characters that are not
// letters or digits reduced to one space, so "Sheet1!B12" and "sheet1 b12" index alike.

#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui::search {

std::string normalize_search_text(std::string_view text);
// The same into `out`, whose storage is reused.
void normalize_search_text(std::string_view text, std::string& out);
// The words of a normalised text, in order, duplicates kept.
std::vector<std::string> index_tokens(std::string_view normalized);
// The distinct three-character grams of every token (tokens shorter than three characters
// have none), in order of first appearance.
std::vector<std::string> index_grams(const std::vector<std::string>& tokens);

}  // namespace zarn::ui::search
