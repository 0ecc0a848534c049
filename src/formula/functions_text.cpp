// Text functions: measuring, cutting, case, searching, replacing, joining and converting.
// Positions and lengths count characters; every text result is bounded in bytes.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "formula/arguments.h"
#include "formula/function_families.h"
#include "formula/text_format.h"
#include "model/number_text.h"
#include "model/unicode.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

CellValue error(FormulaError kind) {
  return CellValue::error(kind);
}

// A text result longer than kMaxTextBytes becomes a Value error instead of being stored.
CellValue bounded_text(std::string text) {
  if (text.size() > kMaxTextBytes) return error(FormulaError::Value);
  return CellValue::text(std::move(text));
}

// The argument's value as text; an error becomes its own text.
std::string text_arg(EvalContext& ctx, ArgList args, std::size_t i) {
  // A missing argument reads as the empty text, so LEN() is 0.
  if (i >= args.size()) return {};
  return value_to_text(evaluate_expr(ctx, *args[i]));
}

// The argument's number truncated toward zero (NaN as 0); nothing when it has no number.
std::optional<std::int64_t> count_arg(EvalContext& ctx, const Expr& arg) {
  const auto x = value_to_number(evaluate_expr(ctx, arg));
  if (!x) return std::nullopt;
  return saturating_cast<std::int64_t>(*x);
}

CellValue fn_len(EvalContext& ctx, ArgList args) {
  // Counts characters, not bytes, so a text holding one two-byte character has length 1.
  return count_value(utf8::char_count(text_arg(ctx, args, 0)));
}

template <std::string (*kMap)(std::string_view)>
CellValue fn_case_map(EvalContext& ctx, ArgList args) {
  // Unlike text_arg, an error in the argument is returned as it is rather than turned into text.
  // The mapped result is then size-checked.
  if (args.empty()) return error(FormulaError::Error);
  const CellValue value = evaluate_expr(ctx, *args[0]);
  if (value.is_error()) return value;
  return bounded_text(kMap(value_to_text(value)));
}

std::string trim_text(std::string_view text) {
  return std::string(trim_white_space(text));
}

std::string proper_case(std::string_view text) {
  std::string out;
  bool after_letter = false;
  // A letter is uppercased when it follows a non-letter and lowercased when it follows a letter.
  // So "hello o'neil 2nd" becomes "Hello O'Neil 2Nd".
  for (std::size_t i = 0; i < text.size();) {
    const auto ch = utf8::decode(text, i);
    // A byte that does not decode is copied alone and counts as a non-letter. The walk then moves
    // on by one byte.
    const std::size_t length = ch ? ch->length : 1;
    const std::string_view piece = text.substr(i, length);
    const bool letter = ch && ((ch->code < 128 && std::isalpha(static_cast<int>(ch->code))) ||
                               is_alphabetic(ch->code));
    if (letter) {
      out += after_letter ? to_lower_full(piece) : to_upper_full(piece);
    } else {
      out += piece;
    }
    after_letter = letter;
    i += length;
  }
  return out;
}

template <bool kRight>
CellValue fn_left_right(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Error);
  const std::string text = text_arg(ctx, args, 0);
  const std::size_t length = utf8::char_count(text);
  // The count defaults to 1. A negative count gives 0, and a count past the length takes the whole
  // text.
  std::size_t n = 1;
  if (args.size() >= 2) {
    if (const auto count = count_arg(ctx, *args[1])) {
      n = static_cast<std::size_t>(std::max<std::int64_t>(*count, 0));
    }
  }
  // Capping n at the length keeps length - n from wrapping. RIGHT("abcde", 2) takes 2 characters
  // from index 3, giving "de".
  n = std::min(n, length);
  return CellValue::text(
      std::string(kRight ? utf8::substr(text, length - n, n) : utf8::substr(text, 0, n)));
}

// MID's and REPLACE's start (1-based, at least 1, at most the length) and count (at most the
// length). On the empty text both are 0, and the results below never step before the start.
struct Span {
  std::size_t start0 = 0;  // characters before the span
  std::size_t count = 0;
};

Span mid_span(EvalContext& ctx, ArgList args, std::size_t length) {
  std::int64_t start = 1;
  if (const auto x = value_to_number(evaluate_expr(ctx, *args[1]))) {
    // std::max(NaN, 1.0) returns NaN, so NaN is mapped to 1 explicitly. Any start below 1 becomes
    // 1.
    start = std::isnan(*x) ? 1 : saturating_cast<std::int64_t>(std::max(*x, 1.0));
  }
  std::int64_t count = 0;
  if (const auto n = count_arg(ctx, *args[2])) count = std::max<std::int64_t>(*n, 0);
  const auto limit = static_cast<std::int64_t>(length);
  start = std::min(start, limit);
  count = std::min(count, limit);
  // Only the empty text clamps start to 0, which is why the conversion to 0-based checks for it.
  // MID("abc", 0, 5) gets start 1 and count 3, so start0 is 0 and the result is the whole text.
  return {start > 0 ? static_cast<std::size_t>(start - 1) : 0, static_cast<std::size_t>(count)};
}

CellValue fn_mid(EvalContext& ctx, ArgList args) {
  // mid_span reads args[1] and args[2], so three arguments are required before it is called.
  if (args.size() < 3) return error(FormulaError::Error);
  const std::string text = text_arg(ctx, args, 0);
  const Span span = mid_span(ctx, args, utf8::char_count(text));
  return CellValue::text(std::string(utf8::substr(text, span.start0, span.count)));
}

CellValue fn_replace(EvalContext& ctx, ArgList args) {
  if (args.size() < 4) return error(FormulaError::Error);
  const std::string text = text_arg(ctx, args, 0);
  const Span span = mid_span(ctx, args, utf8::char_count(text));
  const std::string replacement = text_arg(ctx, args, 3);
  // Character positions become byte offsets so the cut falls on UTF-8 bytes. REPLACE("abcdef", 2,
  // 3, "X") keeps byte 0, drops bytes 1 to 3 and gives "aXef".
  const std::size_t head = utf8::byte_offset(text, span.start0);
  const std::size_t tail = utf8::byte_offset(text, span.start0 + span.count);
  if (head + replacement.size() + (text.size() - tail) > kMaxTextBytes) {
    return error(FormulaError::Value);
  }
  return CellValue::text(text.substr(0, head) + replacement + text.substr(tail));
}

// Appends values to a text that never grows past the limit; `overflow` tells if it would have.
struct BoundedBuilder {
  std::string text;
  bool overflow = false;
  void append(std::string_view piece) {
    // Comparing against the remaining room, instead of adding the sizes, cannot overflow because
    // text never exceeds the limit. After one refusal, every later piece is dropped too.
    if (overflow || piece.size() > kMaxTextBytes - text.size()) {
      overflow = true;
      return;
    }
    text += piece;
  }
  void append_repeated(std::string_view piece, std::uint64_t times) {
    if (piece.empty() || times == 0) return;
    // Dividing the room by the piece size bounds the count without multiplying. For example, 10
    // bytes of room fit a 3-byte piece at most 3 times.
    if (overflow || times > (kMaxTextBytes - text.size()) / piece.size()) {
      overflow = true;
      return;
    }
    for (std::uint64_t i = 0; i < times; ++i) text += piece;
  }
};

CellValue fn_concat(EvalContext& ctx, ArgList args) {
  BoundedBuilder out;
  std::optional<CellValue> first_error;
  for (const ExprPtr& arg : args) {
    flatten_argument_values(
        ctx, *arg,
        [&](const CellValue& v) {
          // After the first error, further values are ignored. The check after each argument then
          // returns that error, so later arguments are not evaluated.
          if (first_error) return;
          if (v.is_error()) {
            first_error = v;
          } else if (v.is_text()) {
            out.append(v.as_text());
          } else {
            out.append(value_to_text(v));
          }
        },
        [](std::uint64_t) {});
    if (first_error) return *first_error;
  }
  // An error from an argument takes precedence over an overflow, which is reported only after all
  // arguments are read.
  if (out.overflow) return error(FormulaError::Value);
  return CellValue::text(std::move(out.text));
}

CellValue fn_textjoin(EvalContext& ctx, ArgList args) {
  if (args.size() < 3) return error(FormulaError::Error);
  const std::string delimiter = text_arg(ctx, args, 0);
  const bool ignore_empty = value_to_bool(evaluate_expr(ctx, *args[1]));
  BoundedBuilder out;
  bool first = true;
  std::optional<CellValue> first_error;
  // The delimiter goes before every piece except the first, so n pieces get n - 1 delimiters.
  const auto contribute = [&](std::string_view piece) {
    if (!first) out.append(delimiter);
    first = false;
    out.append(piece);
  };
  // Only arguments from the third on are joined; the first two are the delimiter and the
  // ignore-empty flag.
  for (const ExprPtr& arg : args.subspan(2)) {
    flatten_argument_values(
        ctx, *arg,
        [&](const CellValue& v) {
          if (first_error) return;
          if (v.is_error()) {
            first_error = v;
          } else if (!(v.is_empty() && ignore_empty)) {
            contribute(v.is_text() ? std::string(v.as_text()) : value_to_text(v));
          }
        },
        [&](std::uint64_t n) {
          if (first_error || ignore_empty) return;
          // Each empty cell adds an empty piece and the delimiter before it.
          if (first) {
            // The first empty piece has no delimiter before it, so three empty cells at the start
            // give "--".
            first = false;
            --n;
          }
          out.append_repeated(delimiter, n);
        });
    if (first_error) return *first_error;
  }
  if (out.overflow) return error(FormulaError::Value);
  return CellValue::text(std::move(out.text));
}

CellValue fn_substitute(EvalContext& ctx, ArgList args) {
  if (args.size() < 3) return error(FormulaError::Error);
  const std::string text = text_arg(ctx, args, 0);
  const std::string old_text = text_arg(ctx, args, 1);
  const std::string new_text = text_arg(ctx, args, 2);
  // The instance is not evaluated when there is nothing to replace.
  if (old_text.empty()) return CellValue::text(text);
  std::optional<std::int64_t> instance;
  if (args.size() >= 4) instance = count_arg(ctx, *args[3]);
  std::vector<std::size_t> hits;
  // The search resumes after each match, so matches never overlap: "aa" occurs once in "aaa".
  for (std::size_t at = text.find(old_text); at != std::string::npos;
       at = text.find(old_text, at + old_text.size())) {
    hits.push_back(at);
  }
  if (instance) {
    // An instance below 1 or past the last match leaves the text unchanged. SUBSTITUTE("a-b-c",
    // "-", "+", 2) keeps only the match at byte 3 and gives "a-b+c".
    if (*instance < 1 || static_cast<std::uint64_t>(*instance) > hits.size()) {
      return CellValue::text(text);
    }
    hits = {hits[static_cast<std::size_t>(*instance - 1)]};
  }
  // The size is computed in 64 bits before allocating. The subtraction cannot wrap because the
  // matches do not overlap.
  const std::uint64_t size =
      text.size() - hits.size() * old_text.size() + std::uint64_t{hits.size()} * new_text.size();
  if (size > kMaxTextBytes) return error(FormulaError::Value);
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  std::size_t from = 0;
  for (const std::size_t at : hits) {
    out.append(text, from, at - from);
    out += new_text;
    from = at + old_text.size();
  }
  out.append(text, from);
  return CellValue::text(std::move(out));
}

template <bool kIgnoreCase>
CellValue fn_find(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  std::string needle = text_arg(ctx, args, 0);
  std::string haystack = text_arg(ctx, args, 1);
  std::size_t skip = 0;
  if (args.size() >= 3) {
    if (const auto start = count_arg(ctx, *args[2])) {
      // The start is 1-based, and anything below 1 counts as 1. A start without a number searches
      // from the beginning.
      skip = static_cast<std::size_t>(std::max<std::int64_t>(*start, 1) - 1);
    }
  }
  if (kIgnoreCase) {
    // SEARCH lowercases both texts, so positions are counted in the lowered haystack.
    needle = to_lower_full(needle);
    haystack = to_lower_full(haystack);
  }
  // A start just past the last character is still allowed; one further gives a Value error.
  if (utf8::char_count(haystack) < skip) return error(FormulaError::Value);
  const std::size_t from = utf8::byte_offset(haystack, skip);
  const std::size_t at = haystack.find(needle, from);
  if (at == std::string::npos) return error(FormulaError::Value);
  // The result adds the skipped characters, the characters between the start and the match, and 1.
  // FIND("c", "abcabc", 4) skips 3, finds byte 5, counts 2 between and returns 6.
  return count_value(skip + utf8::char_count(std::string_view(haystack).substr(from, at - from)) +
                     1);
}

CellValue fn_rept(EvalContext& ctx, ArgList args) {
  const std::string text = text_arg(ctx, args, 0);
  std::int64_t times = 0;
  if (args.size() >= 2)
    times = std::clamp<std::int64_t>(count_arg(ctx, *args[1]).value_or(0), 0, 10000);
  BoundedBuilder out;
  out.append_repeated(text, static_cast<std::uint64_t>(times));
  if (out.overflow) return error(FormulaError::Value);
  return CellValue::text(std::move(out.text));
}

CellValue fn_value(EvalContext& ctx, ArgList args) {
  std::string s = text_arg(ctx, args, 0);
  // Spaces, dollar signs and commas are removed anywhere in the text, before the percent check.
  std::erase_if(s, [](char c) { return c == ' ' || c == '$' || c == ','; });
  std::string_view t = s;
  while (t.ends_with('%')) t.remove_suffix(1);
  const auto x = parse_decimal(t);
  if (!x) return error(FormulaError::Value);
  // Trailing percent signs are stripped, but the value is divided by 100 only once however many
  // there were. So "$1,250%" gives 12.5.
  return CellValue::number(s.ends_with('%') ? *x / 100 : *x);
}

CellValue fn_exact(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  const std::string a = text_arg(ctx, args, 0);
  // Compares bytes, so case and every other difference count.
  return CellValue::boolean(a == text_arg(ctx, args, 1));
}

CellValue fn_char(EvalContext& ctx, ArgList args) {
  std::int64_t code = 0;
  if (!args.empty()) code = count_arg(ctx, *args[0]).value_or(0);
  if (code < 0 || code > 4294967295) code = 0;
  // Surrogate halves and values past U+10FFFF are not characters and give a Value error.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return error(FormulaError::Value);
  std::string out;
  utf8::append(out, static_cast<char32_t>(code));
  return CellValue::text(std::move(out));
}

CellValue fn_code(EvalContext& ctx, ArgList args) {
  const std::string text = text_arg(ctx, args, 0);
  if (text.empty()) return error(FormulaError::Value);
  const auto ch = utf8::decode(text, 0);
  // An undecodable first byte gives that byte's own value.
  return CellValue::number(ch ? ch->code : static_cast<unsigned char>(text[0]));
}

CellValue fn_text(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  const CellValue value = evaluate_expr(ctx, *args[0]);
  if (value.is_error()) return value;
  const std::string format = text_arg(ctx, args, 1);
  const auto x = value_to_number(value);
  // A value without a number is returned as its text, and the format is not applied.
  if (!x) return CellValue::text(value_to_text(value));
  auto text = format_text_function(format, *x, kMaxTextBytes);
  if (!text) return error(FormulaError::Value);
  return CellValue::text(std::move(*text));
}

// TRIM and PROPER reuse the case-map wrapper, so an error argument propagates for them too.
// TEXTJOIN's FromThird matches the arguments its loop flattens.
constexpr FunctionEntry kTextFunctions[] = {
    {"LEN", fn_len},
    {"UPPER", fn_case_map<to_upper_full>},
    {"LOWER", fn_case_map<to_lower_full>},
    {"TRIM", fn_case_map<trim_text>},
    {"PROPER", fn_case_map<proper_case>},
    {"LEFT", fn_left_right<false>},
    {"RIGHT", fn_left_right<true>},
    {"MID", fn_mid},
    {"CONCAT", fn_concat, RangeArguments::All},
    {"CONCATENATE", fn_concat, RangeArguments::All},
    {"SUBSTITUTE", fn_substitute},
    {"REPLACE", fn_replace},
    {"FIND", fn_find<false>},
    {"SEARCH", fn_find<true>},
    {"REPT", fn_rept},
    {"VALUE", fn_value},
    {"EXACT", fn_exact},
    {"CHAR", fn_char},
    {"CODE", fn_code},
    {"TEXTJOIN", fn_textjoin, RangeArguments::FromThird},
    {"TEXT", fn_text},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the life of the program.
std::span<const FunctionEntry> text_functions() {
  return kTextFunctions;
}

}  // namespace quillo
