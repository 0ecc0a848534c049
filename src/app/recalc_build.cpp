#include "app/recalc_build.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

#include "app/sheet_derivation.h"
#include "runtime/base/named_thread.h"

namespace quillo {

RecalcBuild::~RecalcBuild() {
  // A build is never left running at exit; its result is not wanted any more.
  for (Job& job : jobs_) {
    if (job.thread.joinable()) job.thread.join();
  }
}

bool RecalcBuild::start(std::shared_ptr<const SheetDerivation> sheet, std::uint64_t generation) {
  join_ended();
  auto channel = zarn::base::one_shot_channel<Built>();
  try {
    std::thread thread([sheet = std::move(sheet), sender = std::move(channel.sender)]() mutable {
      zarn::base::name_this_thread("quillo-recalc-build");
      Built built;
      try {
        built = std::make_unique<IncrementalRecalc>(sheet->contents.raw_inputs,
                                                    std::as_const(sheet->values));
      } catch (const std::exception&) {
        // Out of memory, say: the first edit builds it as it would have anyway.
      }
      // Let go of the sheet before the result can be seen, so that it may be written then.
      sheet.reset();
      (void)std::move(sender).send(std::move(built));
    });
    jobs_.push_back(Job{std::move(thread), std::move(channel.receiver), generation});
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::unique_ptr<IncrementalRecalc> RecalcBuild::take(std::uint64_t generation, bool wait) {
  Built taken;
  for (Job& job : jobs_) {
    if (job.ended) continue;
    // A build of another generation is dropped when it ends.
    if (job.generation == generation && wait && job.thread.joinable()) job.thread.join();
    auto received = job.receiver.try_receive();
    if (std::holds_alternative<zarn::base::Waiting>(received)) continue;
    job.ended = true;
    if (auto* built = std::get_if<Built>(&received); built && job.generation == generation) {
      taken = std::move(*built);
    }
  }
  join_ended();
  return taken;
}

bool RecalcBuild::pending(std::uint64_t generation) const {
  return std::ranges::any_of(
      jobs_, [&](const Job& job) { return !job.ended && job.generation == generation; });
}

void RecalcBuild::join_ended() {
  // The worker sends last, so one whose value is in has as good as ended.
  std::erase_if(jobs_, [](Job& job) {
    if (!job.ended) return false;
    if (job.thread.joinable()) job.thread.join();
    return true;
  });
}

}  // namespace quillo
