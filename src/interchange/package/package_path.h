#pragma once
// Names of parts inside a package: relationship targets resolved against their source.

#include <string>
#include <string_view>

namespace quillo {

// The folder of a part name ("xl/workbook.xml" gives "xl/").
std::string_view part_folder(std::string_view part);

// The entry named by `target` relative to `folder`; "/" starts from the root and "." and ".."
// segments are resolved (".." never climbs above the root).
std::string resolve_part_target(std::string_view folder, std::string_view target);

// The relationships part of a part ("xl/workbook.xml" gives "xl/_rels/workbook.xml.rels").
std::string relationships_part(std::string_view part);

}  // namespace quillo
