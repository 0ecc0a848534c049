#pragma once
// An application object driven frame by frame over a document the test owns, with the user's
// data directory pointed at a temporary folder for the fixture's lifetime.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app_test_seam.h"
#include "doc/doc_sheets.h"
#include "persist/workbook_path.h"
#include "runtime/base/named_thread.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/state.h"

namespace quillo::testing {

// Sets XDG_DATA_HOME for its lifetime and restores the previous value afterwards.
class ScopedDataHome {
 public:
  ScopedDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-poll-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    if (const char* old = std::getenv("XDG_DATA_HOME")) previous_ = old;
    point_at(root_);
  }
  ~ScopedDataHome() {
    if (previous_) {
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  void point_at(const std::filesystem::path& dir) { ::setenv("XDG_DATA_HOME", dir.c_str(), 1); }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path workbook() const { return *workbook_file_path(); }

 private:
  std::filesystem::path root_;
  std::optional<std::string> previous_;
};

struct PollFixture {
  // A save or load still in flight when a test ends finishes before the next test (or the
  // process's exit) runs.
  ~PollFixture() { zarn::base::wait_for_worker_bodies(std::chrono::seconds(60)); }

  ScopedDataHome home;
  zarn::ui::state::State state{
      zarn::ui::state::own_document(std::make_unique<zarn::crdt::Document>())};
  QuilloApp app;
  zarn::ui::widget::Widget& widget() { return app; }
  // The grid, to stage a selection or an open editor directly.
  GridView& grid() { return QuilloAppTestSeam::grid(app); }

  zarn::crdt::Document& doc() { return state.doc(); }

  void poll() { widget().poll_background_work(state); }

  // Polls until no persistence job is in flight (and the workbook is ready), bounded by a
  // minute of wall time: a loaded machine running many tests at once can be slow.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      poll();
      if (app.persistence().loaded() && !app.persistence().has_receiver()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "background work did not settle";
  }

  void write_saved_workbook(zarn::crdt::Document& saved) {
    std::filesystem::create_directories(home.workbook().parent_path());
    const auto bytes = saved.save();
    std::FILE* f = std::fopen(home.workbook().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  std::vector<std::string> sheet_names() { return doc_sheet_names(doc()); }
};

}  // namespace quillo::testing
