// Writes the recalculation benchmark's generated sheets for the peer programs, each cell with
// the value this engine computes for it, so that a peer builds exactly the same sheet and its
// results can be checked cell by cell. One file per workload, one line per cell:
//   column <TAB> row <TAB> raw input <TAB> kind (n, s, b, e) <TAB> value
// (0-based column and row; numbers with 17 significant digits; booleans as 1 or 0; errors by
// name). "edits.tsv" lists the typed edits of the one-edit workload (column, row, number),
// drawn as bench_refresh draws them.
#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "formula/recalc.h"
#include "sheet_generators.h"

namespace {

using namespace quillo;
using namespace quillo::bench;

const std::map<std::string, std::function<SheetInputs()>>& workloads() {
  static const std::map<std::string, std::function<SheetInputs()>> all = {
      {"B1", [] { return chain_sheet(1000000); }},
      {"B2", [] { return running_totals_sheet(100000); }},
      {"B4", [] { return lookup_sheet(kExactVlookup); }},
      {"B5", [] { return criteria_sheet(kTwoPairSumifs); }},
      {"B6", [] { return realistic_sheet(6); }},
      {"B8", [] { return whole_column_sheet(); }},
  };
  return all;
}

std::string kind_and_value(const CellValue& v) {
  switch (v.kind()) {
    case CellValue::Kind::Number:
      return fmt::format("n\t{:.17g}", v.as_number());
    case CellValue::Kind::Text:
      return fmt::format("s\t{}", v.as_text());
    case CellValue::Kind::Bool:
      return v.as_bool() ? "b\t1" : "b\t0";
    case CellValue::Kind::Error:
      return fmt::format("e\t{}", formula_error_name(v.as_error()));
    case CellValue::Kind::Empty:
      break;
  }
  return "n\t0";
}

bool write_sheet(const std::string& path, const SheetInputs& inputs) {
  const SheetValues values = evaluate_sheet(inputs);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!out) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const CellCoord at = values.key_at(i);
    fmt::print(out.get(), "{}\t{}\t{}\t{}\n", at.col, at.row, inputs.at(at),
               kind_and_value(values.value_at(i)));
  }
  return true;
}

// bench_refresh's edits: a random row of the mixed sheet, one of its first three columns, a
// number below 1,000.
bool write_edits(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!out) return false;
  std::mt19937 random(22);
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t row = random() % 20000, col = random() % 3;
    const std::uint32_t typed = random() % 1000;
    fmt::print(out.get(), "{}\t{}\t{}\n", col, row, typed);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: peer_sheets <folder> <workload|edits>...\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    bool ok = false;
    if (name == "edits") {
      ok = write_edits(folder + "/edits.tsv");
    } else if (const auto found = workloads().find(name); found != workloads().end()) {
      ok = write_sheet(folder + "/" + name + ".tsv", found->second());
    } else {
      fmt::print(stderr, "peer_sheets: no workload {}\n", name);
      return 2;
    }
    if (!ok) {
      fmt::print(stderr, "peer_sheets: cannot write {} into {}\n", name, folder);
      return 1;
    }
  }
  return 0;
}
