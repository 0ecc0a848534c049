// run_or_exit lives here so that the launcher in runtime/ui stays free of GTK.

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
  // Every worker has ended its work or ends it now (a close cut short left in the window's
  // run), and is joined before exit handlers run.
  base::join_worker_threads();
  std::exit(status);
}

}  // namespace zarn::ui::launch
