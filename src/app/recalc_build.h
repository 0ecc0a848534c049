#pragma once
// Builds what later edits of a large sheet recalculate from on a worker of its own, as soon as
// the sheet is derived, so that the first edit does not pay for it on the UI thread. The worker
// only reads the derivation it is given: whoever writes that derivation in place first takes
// the build (waiting for it) or lets it go. Every worker is joined, at the latest when this
// goes away.

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "formula/incremental_recalc.h"
#include "runtime/base/one_shot.h"

namespace quillo {

struct SheetDerivation;

class RecalcBuild {
 public:
  RecalcBuild() = default;
  RecalcBuild(const RecalcBuild&) = delete;
  RecalcBuild& operator=(const RecalcBuild&) = delete;
  ~RecalcBuild();

  // Starts building for `sheet`, which nobody may write while the build holds it, as the
  // derivation of `generation`. False when the worker could not start.
  bool start(std::shared_ptr<const SheetDerivation> sheet, std::uint64_t generation);

  // The engine built for `generation`: none while it is being built (unless `wait`), when it
  // failed, or when the last build was for another generation, whose result is dropped.
  std::unique_ptr<IncrementalRecalc> take(std::uint64_t generation, bool wait);

  // Whether a build for `generation` is under way or waits to be taken.
  bool pending(std::uint64_t generation) const;

 private:
  using Built = std::unique_ptr<IncrementalRecalc>;
  struct Job {
    std::thread thread;
    zarn::base::OneShotReceiver<Built> receiver;
    std::uint64_t generation = 0;
    bool ended = false;  // its value (or its loss) was received
  };

  // Joins the workers whose results are in or were dropped and have ended.
  void join_ended();

  std::vector<Job> jobs_;
};

}  // namespace quillo
