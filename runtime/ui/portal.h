#pragma once
// The file chooser. A pick request runs on its own named thread (choosers block) and
// delivers exactly one answer through a one-shot channel that the UI thread polls without
// blocking. The window host installs the system chooser; without one every request fails.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/base/one_shot.h"

namespace zarn::ui::portal {

class FileFilter {
 public:
  explicit FileFilter(std::string label) : label_(std::move(label)) {}
  static FileFilter all_files();
  // Adds a shell pattern such as "*.csv".
  FileFilter glob(std::string pattern) && {
    globs_.push_back(std::move(pattern));
    return std::move(*this);
  }
  const std::string& label() const { return label_; }
  const std::vector<std::string>& globs() const { return globs_; }
  friend bool operator==(const FileFilter&, const FileFilter&) = default;

 private:
  std::string label_;
  std::vector<std::string> globs_;
};

enum class PickMode { Open, Save };

struct PickRequest {
  PickMode mode = PickMode::Open;
  std::string title;
  std::string accept_label;
  std::optional<std::string> suggested_name;  // for saving
  std::string thread_name;                    // cut to the platform's 15 bytes
  std::vector<FileFilter> filters;
};

struct Chosen {
  std::filesystem::path path;
};
struct Cancelled {};
struct Failed {
  std::string message;
};
using PickAnswer = std::variant<Chosen, Cancelled, Failed>;

using Waiting = zarn::base::Waiting;
using Disconnected = zarn::base::Disconnected;
using Received = zarn::base::Received<PickAnswer>;

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Blocks until the user answers; runs on the request's own thread.
  virtual PickAnswer pick(const PickRequest& request) = 0;
};

// Installs the chooser that later requests use (null restores the unavailable one).
void set_file_chooser(std::shared_ptr<FileChooser> chooser);

// The receiving end of one request. Dropping it abandons the answer.
class PickReceiver {
 public:
  explicit PickReceiver(base::OneShotReceiver<PickAnswer> receiver)
      : receiver_(std::move(receiver)) {}
  // Never blocks: Waiting until the answer arrives, then the answer once, then Disconnected.
  Received try_receive() { return receiver_.try_receive(); }

 private:
  base::OneShotReceiver<PickAnswer> receiver_;
};

// Starts the request on a worker thread of its own. A thread that cannot be started
// reads as Disconnected.
PickReceiver send(PickRequest request);

}  // namespace zarn::ui::portal
