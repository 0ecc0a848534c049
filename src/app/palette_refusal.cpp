// What the palette's refused commands say: the host runs their actions after the palette has
// closed, so the status line is the only place left to show the refusal.

#include "app/app.h"
#include "app/refusal.h"

namespace quillo {

void QuilloApp::invocation_refused(std::string_view what, const zarn::actions::ActionError& error) {
  apply(CommandOutcome::shown(refusal_status(what, error)));
}

}  // namespace quillo
