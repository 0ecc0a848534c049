// The entry point does no work of its own: the launcher owns the process from here.

#include "app/launch_config.h"
#include "runtime/base/huge_page_heap.h"

int main(int /*argc*/, char** argv) {
  zarn::base::restart_with_huge_page_heap(argv);
  zarn::ui::launch::run_or_exit(quillo::quillo_launch_config());
}
