#pragma once
// The one door tests have for writing the application's parts directly: states that no input
// reaches (a load worker that cannot start, a chooser's pending answer, an active sheet set
// without the switch's side effects) are staged through it. The program never uses it.

#include "app/app.h"

namespace quillo {

struct QuilloAppTestSeam {
  static WorkbookProjection& projection(QuilloApp& app) { return app.projection_; }
  static WorkbookPersistence& persistence(QuilloApp& app) { return app.persistence_; }
  static InterchangeJobs& interchange(QuilloApp& app) { return app.interchange_; }
  static OperationLifecycle& operations(QuilloApp& app) { return app.operations_; }
  static ShellPopups& popups(QuilloApp& app) { return app.popups_; }
  static StatusLine& status_line(QuilloApp& app) { return app.status_; }
  static ReadyParts ready_parts(QuilloApp& app) { return app.ready_parts(); }
  // What the layout and the last pointer event left, for checks no drawing shows.
  static double scale(const QuilloApp& app) { return app.scale_; }
  static zarn::ui::Point pointer(const QuilloApp& app) { return app.pointer_; }
};

}  // namespace quillo
