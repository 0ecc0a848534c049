// run_or_exit lives here so that the launcher in runtime/ui stays free of GTK.

#include <cstdio>
#include <cstdlib>

#include "runtime/gtk/gtk_window.h"
#include "runtime/ui/launch.h"

namespace zarn::ui::launch {

void run_or_exit(const LaunchConfig& config) {
  const std::vector<std::string> args = own_arguments();
  const int status = run(config, args, host::run_window);
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace zarn::ui::launch
