#pragma once
// Formula text in the dialects other spreadsheets write: OpenFormula inside ODS
// ("of:=SUM([.A1:.B2];2)") and the OOXML form inside XLSX ("SUM(A1:B2,2)", newer functions as
// "_xlfn.CONCAT"), and back.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// Our formula (with its "=") as an ODS table:formula value, before XML escaping: references in
// brackets with their "$" marks, ";" between arguments, TRUE and FALSE as the functions they are
// there, functions outside OpenFormula under their "COM.MICROSOFT." name. Nothing when the
// formula does not parse, so that it can be written as the text it is.
std::optional<std::string> openformula_from_formula(std::string_view formula);

// Our formula as an XLSX <f> text: without "=", functions newer than the file format with their
// "_xlfn." prefix. Nothing when the formula does not parse.
std::optional<std::string> ooxml_from_formula(std::string_view formula);

// A formula as an ODS or XLSX file holds it, as our formula text beginning with "=": namespace
// prefix and "=" removed, bracketed references without their sheet part ("$" kept), ";" as ",",
// and the "_xlfn.", "_xlws." and "COM.MICROSOFT." function prefixes dropped. Sheet qualifiers
// ("Data!A1") are dropped too: only formulas on their own sheet are converted. String literals
// and quoted names are copied untouched.
std::string formula_from_file(std::string_view formula);

// Whether a formula as an ODS or XLSX file holds it refers to a sheet other than `own_sheet`
// ("of:=[$Other.A1]", "'Loan Data'!$F$22", an external file), which our formulas cannot.
bool formula_refers_to_other_sheet(std::string_view formula, std::string_view own_sheet);

// Whether our engine evaluates a formula of ours as written: it parses, every function it calls
// is one the engine has, and every range stands where a function reads a range (see
// evaluates_as_written).
bool engine_holds_formula(std::string_view formula);

// A file's formula as the text a user would read: its namespace prefix removed, with one
// leading "=" ("of:=[$Other.A1]+1" gives "=[$Other.A1]+1", "Other!A1+1" gives "=Other!A1+1").
std::string formula_as_text(std::string_view formula);

}  // namespace quillo
