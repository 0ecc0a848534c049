#include "interchange/dialect/formula_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/references.h"

namespace quillo {
namespace {

std::vector<std::string> reference_texts(std::string_view formula) {
  std::vector<std::string> texts;
  for (const auto& reference : find_formula_references(formula)) texts.push_back(reference.text);
  return texts;
}

// Both dialects rewrite a reference exactly where the engine finds one: never the exponent of a
// number, a word after a dot, a function's name or a quoted text; and a file's formula that the
// program reads back has those references again.
TEST(FormulaDialect, ReferencesOnlyWhereTheEngineFindsThem) {
  const struct {
    const char* formula;
    const char* ods;
    const char* xlsx;
  } cases[] = {
      {"=1E5", "of:=1E5", "1E5"},
      {"=2e3+1", "of:=2e3+1", "2e3+1"},
      {"=A1*1E2", "of:=[.A1]*1E2", "A1*1E2"},
      {"=SUM(1E2,A1)", "of:=SUM(1E2;[.A1])", "SUM(1E2,A1)"},
      {"=1e308*10", "of:=1e308*10", "1e308*10"},
      {"=3E5*E5+.5e-3", "of:=3E5*[.E5]+0.5e-3", "3E5*E5+.5e-3"},
      {"=.5+A1*.25", "of:=0.5+[.A1]*0.25", ".5+A1*.25"},
      {"=1.25E+2/$E$5", "of:=1.25E+2/[.$E$5]", "1.25E+2/$E$5"},
      {"=0.5*B2-1.5", "of:=0.5*[.B2]-1.5", "0.5*B2-1.5"},
      {"=\"A1\"&B1&\"E5:F6\"", "of:=\"A1\"&[.B1]&\"E5:F6\"", "\"A1\"&B1&\"E5:F6\""},
      {"=IF(A1>1E3,TRUE,\"B2,C3\")", "of:=IF([.A1]>1E3;TRUE();\"B2,C3\")",
       "IF(A1>1E3,TRUE,\"B2,C3\")"},
      {"=concat(E5,\"E5\")", "of:=COM.MICROSOFT.CONCAT([.E5];\"E5\")", "_xlfn.CONCAT(E5,\"E5\")"},
      {"=LOG10(A1)+ROUND(1E1,0)", "of:=LOG10([.A1])+ROUND(1E1;0)", "LOG10(A1)+ROUND(1E1,0)"},
      {"=sum(a1:$B$2, C3 : d4)", "of:=SUM([.A1:.$B$2]; [.C3:.D4])", "SUM(A1:$B$2, C3:D4)"},
      {"=VLOOKUP(2E0,A1:B3,2,FALSE)", "of:=VLOOKUP(2E0;[.A1:.B3];2;FALSE())",
       "VLOOKUP(2E0,A1:B3,2,FALSE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto ods = openformula_from_formula(c.formula);
    const auto xlsx = ooxml_from_formula(c.formula);
    ASSERT_TRUE(ods && xlsx);
    EXPECT_EQ(*ods, c.ods);
    EXPECT_EQ(*xlsx, c.xlsx);
    EXPECT_EQ(reference_texts(formula_from_file(*ods)), reference_texts(c.formula));
    EXPECT_EQ(reference_texts(formula_from_file(*xlsx)), reference_texts(c.formula));
  }
}

}  // namespace
}  // namespace quillo
