#pragma once
// The accessible ids of the shell's elements: what assistive tools name when they activate one.

#include <string_view>

namespace quillo::access_id {

inline constexpr std::string_view kFileMenu = "quillo.toolbar.file";
inline constexpr std::string_view kFormatMenu = "quillo.toolbar.format";
inline constexpr std::string_view kMoreMenu = "quillo.toolbar.more";
inline constexpr std::string_view kAutoSum = "quillo.toolbar.autosum";
inline constexpr std::string_view kSettings = "quillo.toolbar.settings";
inline constexpr std::string_view kFormulaView = "quillo.toolbar.formula-view";
inline constexpr std::string_view kNameBox = "quillo.name-box";
inline constexpr std::string_view kFormulaBar = "quillo.formula-bar";
inline constexpr std::string_view kNewSheet = "quillo.new-sheet";
// Followed by the sheet's identity.
inline constexpr std::string_view kTabPrefix = "quillo.tab:";
// Followed by "{kind}:{annotation id}:{verb}".
inline constexpr std::string_view kAnnotationPrefix = "quillo.annotation:";

}  // namespace quillo::access_id
