/*
 * Treats part names as slash-separated paths. It finds the folder of a part, joins a relationship
 * target to its source folder and normalises the result, and names the relationships part that
 * sits beside a part.
 */
#include "interchange/package/package_path.h"

#include <vector>

namespace quillo {

std::string_view part_folder(std::string_view part) {
  const auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

std::string resolve_part_target(std::string_view folder, std::string_view target) {
  // A leading slash drops the folder, so "/xl/a.xml" resolved from "word/" gives "xl/a.xml".
  const std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                     : std::string(folder) + std::string(target);
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Empty segments from doubled or trailing slashes vanish, as do "." segments. A ".." pops one
    // segment, or nothing at the root: "xl/" with "../../a.xml" keeps "xl", pops it, ignores the
    // second "..", and gives "a.xml".
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string out;
  for (const auto segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

std::string relationships_part(std::string_view part) {
  const auto folder = part_folder(part);
  // A part with no folder gets its relationships at the root: "a.xml" gives "_rels/a.xml.rels".
  return std::string(folder) + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

}  // namespace quillo
