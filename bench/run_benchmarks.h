#pragma once
// The main of a benchmark program whose benchmarks report different counters. Google
// Benchmark's CSV output takes its columns from the first benchmark it prints and stops at a
// later counter it has no column for, so CSV output is held back until every benchmark has run
// and then printed as one batch whose columns cover every counter.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace quillo::bench {

// Its CSV reporter is marked as going away; it is the one the --benchmark_format flag uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class BatchedCsvReporter : public benchmark::CSVReporter {
 public:
  bool ReportContext(const Context& context) override {
    return benchmark::CSVReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    runs_.insert(runs_.end(), runs.begin(), runs.end());
  }
  void Finalize() override {
    if (!runs_.empty()) benchmark::CSVReporter::ReportRuns(runs_);
    benchmark::CSVReporter::Finalize();
  }

 private:
  std::vector<Run> runs_;
};
#pragma GCC diagnostic pop

inline int run_benchmarks(int argc, char** argv) {
  bool csv = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--benchmark_format=csv") csv = true;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (csv) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BatchedCsvReporter reporter;
#pragma GCC diagnostic pop
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillo::bench
