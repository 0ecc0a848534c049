#pragma once
// Carrying out what the command palette asked for: a document action of a registered kind goes
// through the executor; anything else is an operation that the widget begins, and whose
// outcome later frames take.

#include <cstdint>
#include <vector>

#include "runtime/ui/command_palette.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/operation.h"
#include "runtime/ui/state.h"
#include "runtime/ui/widget.h"

namespace zarn::ui::host {

class InvocationRunner {
 public:
  explicit InvocationRunner(const app::App& app) : app_(app) {}

  // Runs every invocation the widget has waiting.
  void run_pending(widget::Widget& widget, state::State& state);
  void run(const widget::command_palette::Invocation& invocation, widget::Widget& widget,
           state::State& state);
  // Takes the outcomes of begun operations; answers whether any ended.
  bool take_results(widget::Widget& widget);
  std::size_t running() const { return running_.size(); }

 private:
  const app::App& app_;
  std::uint64_t next_id_ = 1;
  std::vector<operation::OperationId> running_;
};

}  // namespace zarn::ui::host
