/*
 * TempDirTest gives each test a directory under the system temporary directory, named by process
 * id and test name, and wipes it before and after the test. Its static helpers read and write
 * whole files as bytes and list directory entries in sorted order. ScopedEnv restores a variable
 * in its destructor. wait_for polls a receiver until it gets something other than Waiting or the
 * deadline passes.
 */
#pragma once
// A private directory per test, an environment variable set for one scope, and waiting on a
// worker's channel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "persist/persistence_jobs.h"

namespace quillo::testing {

namespace fs = std::filesystem;

// Sets (or unsets, with nullopt) a variable and restores the previous value on exit.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is captured before any change, so the destructor can restore it. Copying is
    // deleted because two copies would each restore it.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs apart. The removal first clears anything
    // left by an earlier run with the same name.
    root_ = fs::temp_directory_path() /
            ("quillo-persist-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are added back so that a test which removed them cannot block cleanup. The
    // error_code overloads keep TearDown from throwing.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }
  static std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename());
    // Sorting makes the result independent of directory order, so tests can compare it with a
    // literal vector.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root_;
};

// Polls like the UI thread does until the worker answers or closes its channel.
inline zarn::base::Received<PersistenceResult> wait_for(PersistenceReceiver& receiver) {
  // It returns Waiting after 30 seconds instead of blocking forever, so a worker that never
  // answers fails the caller's assertion rather than hanging the test run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    auto got = receiver.try_receive();
    if (!std::holds_alternative<zarn::base::Waiting>(got)) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return zarn::base::Waiting{};
}

}  // namespace quillo::testing
