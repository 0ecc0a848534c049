// The entry point does no work of its own: the launcher owns the process from here.

#include "app/launch_config.h"

int main() {
  zarn::ui::launch::run_or_exit(quillo::quillo_launch_config());
}
