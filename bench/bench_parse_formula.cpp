// Parsing speed on the largest inputs a cell can hold (32 KB).
#include <benchmark/benchmark.h>

#include <string>

#include "formula/parser.h"

namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Parses the same text once per iteration; reporting bytes as iterations times the text's length
// makes the library show throughput beside the time.
void run(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto result = quillo::parse_formula(text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Target: no crash, at most 10 ms.
void BM_NestedParentheses(benchmark::State& state) {
  std::string text = repeat("(", 10000) + "A1+1" + repeat(")", 10000);
  // Pads to exactly 32,768 characters: 10,000 + 4 + 10,000 = 20,004, and (32,768 − 20,004) / 2 =
  // 6,382 copies of "+1" add 12,764.
  text += repeat("+1", (32768 - text.size()) / 2);
  run(state, text);
}
BENCHMARK(BM_NestedParentheses)->Unit(benchmark::kMillisecond);

void BM_LongSum(benchmark::State& state) {
  // 2 + 10,000 × 3 = 30,002 characters.
  run(state, "A1" + repeat("+B2", 10000));
}
BENCHMARK(BM_LongSum)->Unit(benchmark::kMillisecond);

void BM_UnarySigns(benchmark::State& state) {
  // 32,767 signs and the digit make 32,768 characters.
  run(state, repeat("-", 32767) + "1");
}
BENCHMARK(BM_UnarySigns)->Unit(benchmark::kMillisecond);

void BM_TypicalFormula(benchmark::State& state) {
  run(state, "IF(SUM($A$1:A100)>=1000,ROUND(B2*1.2%,2),\"small \"&TEXT(C3,\"0.00\"))");
}
BENCHMARK(BM_TypicalFormula);

}  // namespace

BENCHMARK_MAIN();
