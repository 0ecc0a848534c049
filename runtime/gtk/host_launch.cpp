// run_or_exit lives here so that the launcher in runtime/ui stays free of GTK.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "runtime/base/named_thread.h"
#include "runtime/gtk/gtk_window.h"
#include "runtime/ui/launch.h"

namespace zarn::ui::launch {

void run_or_exit(const LaunchConfig& config) {
  const std::vector<std::string> args = own_arguments();
  const int status = run(config, args, host::run_window);
  std::fflush(stdout);
  std::fflush(stderr);
  // The close has already waited as long as it may for a save in flight; a worker still
  // running must not meet libraries tearing themselves down in exit handlers. Its file
  // stays whole: a save publishes only by renaming a finished temporary file.
  if (!base::wait_for_detached_threads(std::chrono::milliseconds(0))) ::_exit(status);
  std::exit(status);
}

}  // namespace zarn::ui::launch
