#pragma once
// A workbook path may be a symbolic link (into a synced folder, say). Saves and set-asides act
// on the file the link leads to, beside it, so the link stays a link and its target takes
// every change; replacing the link itself would leave the target behind unseen.

#include <expected>
#include <filesystem>
#include <string>

namespace quillo {

// Links in a chain that are followed before giving up, as the kernel's own limit.
inline constexpr int kMaxWorkbookLinks = 40;

// The path that the last link of `path` names (a relative target is taken from the folder of
// the link that holds it), or `path` itself when it is no link. A link whose target does not
// exist yet answers that target, where a save creates the file. Read afresh on every call: a
// link may be changed between saves. Fails with the system error's text for a chain longer
// than kMaxWorkbookLinks or a link that cannot be read.
std::expected<std::filesystem::path, std::string> workbook_file_behind_links(
    const std::filesystem::path& path);

}  // namespace quillo
