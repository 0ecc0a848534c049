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
  // A close cut short (the status says what was not saved) leaves at once, whatever still
  // runs: a save in flight publishes only by renaming a finished temporary file, so the file
  // stays whole, and the next start removes the temporary. Otherwise every worker has ended
  // its work or ends it now, and is joined before exit handlers run.
  if (status != 0 && !base::wait_for_worker_bodies(std::chrono::milliseconds(0))) ::_exit(status);
  base::join_worker_threads();
  std::exit(status);
}

}  // namespace zarn::ui::launch
