/*
 * Supports tests that check written files with an independent Python reader. TempDir gives a test
 * its own directory to write into and removes it afterwards. run_reader runs a script from the
 * test data directory on a file through a shell pipe and parses everything the script prints as
 * one JSON value.
 */
#include "oracle.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace quillo::testing {

bool python_available() {
  // Only checks that the fixed interpreter path is executable; the reader scripts themselves are
  // not tried here.
  return ::access(kPython, X_OK) == 0;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillo-interchange-XXXXXX");
  // mkdtemp replaces the X's in the buffer itself. On failure path_ stays empty, which the
  // destructor skips and callers can test.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

namespace {

// Single-quoted for the shell: the paths come from this test's own temporary directory.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens, so O'x becomes 'O'\''x' and the shell
      // passes it as one argument.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

std::optional<nlohmann::json> run_reader(const std::string& script,
                                         const std::filesystem::path& file) {
  const std::string command = std::string(kPython) + " " +
                              shell_quote(std::string(QUILLO_TEST_DATA_DIR) + "/" + script) + " " +
                              shell_quote(file.string());
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // A nonzero exit status drops whatever the script printed, even if that output was valid JSON.
  if (::pclose(pipe) != 0) return std::nullopt;
  // Parsing without exceptions: invalid output gives a discarded value, which turns into nullopt
  // below instead of throwing.
  auto parsed = nlohmann::json::parse(output, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace quillo::testing
