/*
 * Tests the formula parser by turning each parsed tree back into text and comparing it with an
 * expected string. `render` writes every unary and binary node inside its own brackets, so the
 * expected text shows precedence and grouping directly. `parsed` returns the error's name instead
 * when parsing fails, so one table of text pairs covers both successes and faults. The depth tests
 * build very long inputs with `repeat`. They measure the resulting trees with the non-recursive
 * `depth` and check that deep faults still come back as error values.
 */
#include "formula/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formula/function_families.h"
#include "model/cell_address.h"

namespace quillo {
namespace {

// The table is indexed by the enumerator's integer value, so its texts must stay in the same order
// as BinaryOp's enumerators.
const char* op_text(BinaryOp op) {
  static const char* const texts[] = {"+", "-",  "*", "/", "^",  "&",
                                      "=", "<>", "<", ">", "<=", ">="};
  return texts[static_cast<int>(op)];
}

// A fully bracketed rendering of a small tree: (1+(2*3)), (-x), SUM(A1:B2,"t").
std::string render(const Expr& e) {
  // Numbers come back in general form, which is why "1e5" renders as "100000" and ".5" as "0.5".
  if (const auto* n = e.as<NumberExpr>()) return general_number_text(n->value);
  if (const auto* t = e.as<TextExpr>()) return '"' + t->value + '"';
  if (const auto* b = e.as<BoolExpr>()) return b->value ? "TRUE" : "FALSE";
  if (const auto* c = e.as<CellRefExpr>()) return format_cell_address(c->col, c->row);
  if (const auto* r = e.as<RangeExpr>()) {
    return format_cell_address(r->c0, r->r0) + ":" + format_cell_address(r->c1, r->r1);
  }
  // Percent never reaches this branch: "50%" parses into a division node and renders as
  // "(50/100)".
  if (const auto* u = e.as<UnaryExpr>())
    return std::string("(") + u->op + render(*u->operand) + ")";
  if (const auto* b = e.as<BinaryExpr>()) {
    return "(" + render(*b->lhs) + op_text(b->op) + render(*b->rhs) + ")";
  }
  // A call shows the entry it resolved to, or "?" and its name when none has it.
  const auto& f = *e.as<FunctionExpr>();
  // The name is shown as stored, so "Su(...)" with no matching entry renders as "?SU(...)".
  std::string out = (f.function ? std::string(f.function->name) : "?" + f.name) + "(";
  // A comma is written only before the second and later arguments, so "SUM()" renders with empty
  // brackets.
  for (std::size_t i = 0; i < f.args.size(); ++i) out += (i ? "," : "") + render(*f.args[i]);
  return out + ")";
}

// Depth of a tree without recursion, so very deep trees can be measured.
std::size_t depth(const Expr& root) {
  std::size_t deepest = 0;
  // Each stack entry pairs a node with its depth, and the root counts as depth 1. Leaves push
  // nothing, so a lone "1" gives depth 1.
  std::vector<std::pair<const Expr*, std::size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    // The pair is copied out before pop_back, so e and d stay valid after the element is removed.
    const auto [e, d] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, d);
    if (const auto* u = e->as<UnaryExpr>()) stack.push_back({u->operand.get(), d + 1});
    if (const auto* b = e->as<BinaryExpr>()) {
      stack.push_back({b->lhs.get(), d + 1});
      stack.push_back({b->rhs.get(), d + 1});
    }
    if (const auto* f = e->as<FunctionExpr>()) {
      for (const auto& arg : f->args) stack.push_back({arg.get(), d + 1});
    }
  }
  return deepest;
}

std::string parsed(std::string_view text) {
  const auto result = parse_formula(text);
  // Failures render as their error name, for example "#NAME?" for "FOO".
  if (!result) return formula_error_name(result.error());
  return render(**result);
}

TEST(Parser, PrecedenceAndAssociativity) {
  const std::pair<const char*, const char*> cases[] = {
      {"1+2*3", "(1+(2*3))"},     {"1-2-3", "((1-2)-3)"},
      {"8/4/2", "((8/4)/2)"},     {"2^3^2", "(2^(3^2))"},
      {"-2^2", "(-(2^2))"},       {"-2*3", "((-2)*3)"},
      {"2*-3", "(2*(-3))"},       {"1+-2*3", "(1+((-2)*3))"},
      {"--2", "(-(-2))"},         {"+-2", "(+(-2))"},
      {"2^-1", "(2^(-1))"},       {"2^-3^2", "(2^(-(3^2)))"},
      {"2^-3*4", "((2^(-3))*4)"}, {"1-2*3^2", "(1-(2*(3^2)))"},
      {"1&2+3", "(1&(2+3))"},     {"1=1&1", "(1=(1&1))"},
      {"1<2<3", "((1<2)<3)"},     {"1<>2>=3<=4>5=6", "(((((1<>2)>=3)<=4)>5)=6)"},
      {"(1+2)*3", "((1+2)*3)"},   {"((((1))))", "1"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parsed(text), expected) << text;
}

TEST(Parser, PercentBindsToTheAtom) {
  const std::pair<const char*, const char*> cases[] = {
      {"50%", "(50/100)"},        {"A1%", "(A1/100)"},         {"(1+1)%", "((1+1)/100)"},
      {"10%%", "((10/100)/100)"}, {"-50%", "(-(50/100))"},     {"2^50%", "(2^(50/100))"},
      {"2%^2", "((2/100)^2)"},    {"-2%^2", "(-((2/100)^2))"}, {"SUM(1)%*2", "((SUM(1)/100)*2)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parsed(text), expected) << text;
}

TEST(Parser, AtomsReferencesAndCalls) {
  const std::pair<const char*, const char*> cases[] = {
      {"sum(a1:b2)", "SUM(A1:B2)"},
      {"B2:A1", "B2:A1"},
      {"$A$1", "A1"},
      {"b$10+$C3", "(B10+C3)"},
      {"XFE1", "XFE1"},
      {"A1 : B2", "A1:B2"},
      {"SUM()", "SUM()"},
      {"SUM (1)", "SUM(1)"},
      {"FOO(1,\"x\",TRUE)", "?FOO(1,\"x\",TRUE)"},
      {"IF(A1>=1,SUM(B1:B3,-C1),\"no\")", "IF((A1>=1),SUM(B1:B3,(-C1)),\"no\")"},
      {"log10(100)", "LOG10(100)"},
      {"if(1,vlookup(1,A1:B2,2),SUMX())", "IF(1,VLOOKUP(1,A1:B2,2),?SUMX())"},
      {"Su(today()&TEXT(Now(),\"x\"))", "?SU((TODAY()&TEXT(NOW(),\"x\")))"},
      {"TRUE", "TRUE"},
      {"true", "TRUE"},
      {"False", "FALSE"},
      {"TRUE()", "TRUE()"},
      {"\"\"", "\"\""},
      {"\"a b\"&\"\"", "(\"a b\"&\"\")"},
      {"\"1+\u00e9\"", "\"1+\u00e9\""},
      {"1e5", "100000"},
      {"1E+2", "100"},
      {"2.5e-1", "0.25"},
      {".5", "0.5"},
      {"5.", "5"},
      {"\u00a0 1 \u3000+\t2\n", "(1+2)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parsed(text), expected) << text;
}

// A name held by two families would leave one of them unreachable.
TEST(Parser, EveryFunctionResolvesToItsOwnEntry) {
  const std::span<const FunctionEntry> families[] = {aggregate_functions(), logical_functions(),
                                                     math_functions(),      text_functions(),
                                                     lookup_functions(),    datetime_functions()};
  for (const auto family : families) {
    for (const FunctionEntry& entry : family) {
      // Comparing addresses, not just names, fails when an entry with the same name in another
      // family would be found first.
      EXPECT_EQ(find_function(entry.name), &entry) << entry.name;
    }
  }
  // Lookup matches only the upper-cased name, because the parser upper-cases names first
  // ("sum(a1:b2)" renders as "SUM(A1:B2)").
  EXPECT_EQ(find_function("sum"), nullptr);  // names arrive upper-cased
  EXPECT_EQ(find_function(""), nullptr);
}

TEST(Parser, FaultsAndTheirKinds) {
  const std::pair<const char*, const char*> cases[] = {
      // Syntax: "#ERROR!".
      {"", "#ERROR!"},
      {" \t\u00a0", "#ERROR!"},
      {"SUM(1,)", "#ERROR!"},
      {"SUM(,1)", "#ERROR!"},
      {"SUM(1,,2)", "#ERROR!"},
      {"SUM(1", "#ERROR!"},
      {"SUM(1))", "#ERROR!"},
      {"\"abc", "#ERROR!"},
      {"\"a\"\"b\"", "#ERROR!"},
      {"1 2", "#ERROR!"},
      {"2e", "#ERROR!"},
      {"1e", "#ERROR!"},
      {"1e+", "#ERROR!"},
      {"1==2", "#ERROR!"},
      {"A1 B1", "#ERROR!"},
      {"1.2.3", "#ERROR!"},
      {".", "#ERROR!"},
      {"1+", "#ERROR!"},
      {"-", "#ERROR!"},
      {"()", "#ERROR!"},
      {"(1", "#ERROR!"},
      {"1)", "#ERROR!"},
      {"1,2", "#ERROR!"},
      {"(1,2)", "#ERROR!"},
      {"1+*2", "#ERROR!"},
      {"%", "#ERROR!"},
      {"^2", "#ERROR!"},
      {"TRUE:A1", "#ERROR!"},
      {"A1:B2:C3", "#ERROR!"},
      {"1A1", "#ERROR!"},
      {"#N/A", "#ERROR!"},
      {"Sheet1!A1", "#ERROR!"},
      {"{1}", "#ERROR!"},
      {"'a'", "#ERROR!"},
      {"1;2", "#ERROR!"},
      {"[1]", "#ERROR!"},
      {"\u00e9", "#ERROR!"},
      {"\xff", "#ERROR!"},
      {"FOO+\"", "#ERROR!"},  // the tokenizer's fault comes first
      // Names that are no reference: "#NAME?".
      {"FOO", "#NAME?"},
      {"A0", "#NAME?"},
      {"x.y", "#NAME?"},
      {"_x", "#NAME?"},
      {"$A", "#NAME?"},
      {"A4294967296", "#NAME?"},
      {"1+FOO", "#NAME?"},
      {"SUM(FOO)", "#NAME?"},
      {"FOO+A1:", "#NAME?"},  // the first fault met wins
      // Malformed range ends: "#REF!".
      {"A1:", "#REF!"},
      {"A1:5", "#REF!"},
      {"A1:B", "#REF!"},
      {"X:A1", "#REF!"},
      {"A1:FOO", "#REF!"},
      {"A1:\"B2\"", "#REF!"},
      {"SUM(A1:)", "#REF!"},
      {"A1:+FOO", "#REF!"},
  };
  // The input is printed inside quotes so that empty and whitespace-only cases are visible in a
  // failure message.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parsed(text), expected) << '"' << text << '"';
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Deep input neither overflows the stack while parsing nor while the tree is destroyed.
TEST(ParserDepth, DeepNestingParsesWithoutRecursion) {
  // Brackets add no node, so 10000 nested pairs around "1" collapse to the bare number.
  const auto parens = parse_formula(repeat("(", 10000) + "1" + repeat(")", 10000));
  ASSERT_TRUE(parens.has_value());
  EXPECT_EQ(render(**parens), "1");

  const auto calls = parse_formula(repeat("SUM(", 1024) + "1" + repeat(")", 1024));
  ASSERT_TRUE(calls.has_value());
  // 1024 nested SUM calls plus the innermost number give 1024 + 1 = 1025 levels.
  EXPECT_EQ(depth(**calls), 1025u);

  const auto signs = parse_formula(repeat("-", 16000) + "1");
  ASSERT_TRUE(signs.has_value());
  // Each of the 16000 signs is its own unary node above the leaf: 16000 + 1 = 16001.
  EXPECT_EQ(depth(**signs), 16001u);

  // Addition is left-associative, so 5000 "+1" pieces nest down the left side: 5000 binary nodes +
  // the leaf "1" = 5001.
  const auto sum = parse_formula("1" + repeat("+1", 5000));
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(depth(**sum), 5001u);

  // Power is right-associative and takes a signed right operand. Each "^-2" therefore adds a power
  // node and a negation node: 2 * 8000 + 1 = 16001.
  const auto powers = parse_formula("2" + repeat("^-2", 8000));
  ASSERT_TRUE(powers.has_value());
  EXPECT_EQ(depth(**powers), 16001u);

  // The brackets vanish, and "A1%" becomes a division by 100 over A1. That gives 8000 negations +
  // the division + A1 = 8002.
  const auto mixed = parse_formula(repeat("-(", 8000) + "A1%" + repeat(")", 8000));
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(depth(**mixed), 8002u);
}

TEST(ParserDepth, DeepFaultsAreValues) {
  // 32768 open brackets with nothing inside are a syntax fault, returned as a value.
  EXPECT_EQ(parse_formula(repeat("(", 32768)).error(), FormulaError::Error);
  // The unknown name inside 8000 open calls is met first, so the result is a name fault even
  // though the brackets never close.
  EXPECT_EQ(parse_formula(repeat("SUM(", 8000) + "FOO").error(), FormulaError::Name);
  EXPECT_EQ(parse_formula(repeat("-", 32767) + "(").error(), FormulaError::Error);
  // One closing bracket short of 10000 gives a syntax fault at the end of the input.
  EXPECT_EQ(parse_formula(repeat("(1+", 10000) + "1" + repeat(")", 9999)).error(),
            FormulaError::Error);
}

}  // namespace
}  // namespace quillo
