#pragma once
// Test files written on demand by make_fixtures.py into a folder of this test process.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillo::testing {

// Path of the named fixture, generated the first time it is asked for.
std::filesystem::path fixture(std::string_view name);

std::string read_bytes(const std::filesystem::path& path);

}  // namespace quillo::testing
