#pragma once
// Runs a Python reader script from this folder on a file and parses its JSON dump.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace quillo::testing {

inline constexpr const char* kPython = "/usr/bin/python3";

bool python_available();

// A fresh directory under the system temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The JSON that `script` prints for `file`, or nothing when the script fails (its error output
// goes to the test log).
std::optional<nlohmann::json> run_reader(const std::string& script,
                                         const std::filesystem::path& file);

}  // namespace quillo::testing
