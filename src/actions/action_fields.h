/*
 * Each for_each_field overload is picked by a requires clause on the record type with const
 * stripped. The same list therefore serves the read-only walkers and the reader that loads into a
 * mutable record. The visitor receives each field's key and a reference to the member, in the
 * order that writer and reader must agree on. Record and field_count are built on these overloads:
 * field_count tells unit variants from struct variants. record_name names the three records that
 * appear nested inside actions.
 */
#pragma once
// The fields of every record of action_types.h, by name and in declaration order, as one visitor
// per record. The diagnostic text, the JSON writer and the JSON reader are all written once over
// these lists, so a field can never be missed by one of them.

#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "actions/action_types.h"

namespace quillo::fields {

// clang-format off

template <class T, class U>
concept SameRecord = std::same_as<std::remove_const_t<T>, U>;

// Calls v(name, member) for each field of `x`, in declaration order.
template <class T, class V> requires SameRecord<T, CellWrite>
void for_each_field(T& x, V&& v) { v("col", x.col); v("row", x.row); v("raw", x.raw); v("fmt", x.fmt); }
// Each field name is both the JSON object key and the debug label, so renaming one changes the
// written form and what the reader accepts.
template <class T, class V> requires SameRecord<T, FormatWrite>
void for_each_field(T& x, V&& v) { v("col", x.col); v("row", x.row); v("fmt", x.fmt); }
template <class T, class V> requires SameRecord<T, ImportedSheet>
void for_each_field(T& x, V&& v) { v("name", x.name); v("sheet_id", x.sheet_id); v("cells", x.cells); }

template <class T, class V> requires SameRecord<T, action::ImportSheets>
void for_each_field(T& x, V&& v) { v("sheets", x.sheets); }
// A member left out of its record's list is missing from the debug text, the JSON form and the
// reader's schema alike. When a value is read back, that member keeps the default value of a
// value-initialized record.
template <class T, class V> requires SameRecord<T, action::SetCell>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("col", x.col); v("row", x.row);
  v("raw", x.raw); v("fmt", x.fmt);
}
template <class T, class V> requires SameRecord<T, action::SetFormat>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("col", x.col); v("row", x.row);
  v("fmt", x.fmt);
}
template <class T, class V> requires SameRecord<T, action::SetCells>
void for_each_field(T& x, V&& v) { v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("cells", x.cells); }
template <class T, class V> requires SameRecord<T, action::SetFormats>
void for_each_field(T& x, V&& v) { v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("cells", x.cells); }
template <class T, class V> requires SameRecord<T, action::AddSheet>
void for_each_field(T& x, V&& v) { v("name", x.name); v("new_sheet_id", x.new_sheet_id); }
template <class T, class V> requires SameRecord<T, action::InsertSheet>
void for_each_field(T& x, V&& v) {
  v("at", x.at); v("before_sheet_id", x.before_sheet_id); v("after_sheet_id", x.after_sheet_id);
  v("name", x.name); v("new_sheet_id", x.new_sheet_id);
}
template <class T, class V> requires SameRecord<T, action::DeleteSheet>
void for_each_field(T& x, V&& v) { v("idx", x.idx); v("sheet_id", x.sheet_id); }
template <class T, class V> requires SameRecord<T, action::RenameSheet>
void for_each_field(T& x, V&& v) { v("idx", x.idx); v("sheet_id", x.sheet_id); v("name", x.name); }
template <class T, class V> requires SameRecord<T, action::MoveSheet>
void for_each_field(T& x, V&& v) {
  v("from", x.from); v("sheet_id", x.sheet_id); v("to", x.to);
  v("before_sheet_id", x.before_sheet_id); v("after_sheet_id", x.after_sheet_id);
}
template <class T, class V> requires SameRecord<T, action::DuplicateSheet>
void for_each_field(T& x, V&& v) { v("idx", x.idx); v("sheet_id", x.sheet_id); v("new_sheet_id", x.new_sheet_id); }
template <class T, class V> requires SameRecord<T, action::SetSheetColor>
void for_each_field(T& x, V&& v) { v("idx", x.idx); v("sheet_id", x.sheet_id); v("color", x.color); }
// The four row and column edits share one list because they have the same three members. In JSON
// and debug text only the variant name tells them apart.
template <class T, class V>
  requires SameRecord<T, action::InsertRow> || SameRecord<T, action::DeleteRow> ||
           SameRecord<T, action::InsertColumn> || SameRecord<T, action::DeleteColumn>
void for_each_field(T& x, V&& v) { v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("at", x.at); }
template <class T, class V> requires SameRecord<T, action::SetDocSettings>
void for_each_field(T& x, V&& v) {
  v("currency", x.currency); v("date_format", x.date_format); v("time_format", x.time_format);
}
template <class T, class V> requires SameRecord<T, action::PutChart>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("chart_id", x.chart_id); v("title", x.title);
  v("kind", x.kind); v("c0", x.c0); v("r0", x.r0); v("c1", x.c1); v("r1", x.r1);
}
template <class T, class V> requires SameRecord<T, action::DeleteChart>
void for_each_field(T& x, V&& v) { v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("chart_id", x.chart_id); }
template <class T, class V> requires SameRecord<T, action::PutComment>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("comment_id", x.comment_id);
  v("c0", x.c0); v("r0", x.r0); v("c1", x.c1); v("r1", x.r1);
  v("author", x.author); v("body", x.body);
}
template <class T, class V> requires SameRecord<T, action::ReplyComment>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("comment_id", x.comment_id);
  v("reply_id", x.reply_id); v("author", x.author); v("body", x.body);
}
template <class T, class V> requires SameRecord<T, action::EditComment>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("comment_id", x.comment_id); v("body", x.body);
}
template <class T, class V> requires SameRecord<T, action::DeleteComment>
void for_each_field(T& x, V&& v) { v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("comment_id", x.comment_id); }
template <class T, class V> requires SameRecord<T, action::SetCommentResolved>
void for_each_field(T& x, V&& v) {
  v("sheet", x.sheet); v("sheet_id", x.sheet_id); v("comment_id", x.comment_id);
  v("resolved", x.resolved);
}

// The six import and export operations share the single path field. It is an optional, so an
// absent path is written as null.
template <class T, class V>
  requires SameRecord<T, operation::ImportCsv> || SameRecord<T, operation::ImportXlsx> ||
           SameRecord<T, operation::ImportOds> || SameRecord<T, operation::ExportCsv> ||
           SameRecord<T, operation::ExportXlsx> || SameRecord<T, operation::ExportOds>
void for_each_field(T& x, V&& v) { v("path", x.path); }
// These operations have no fields, so field_count gives 0 for them and the JSON writer emits their
// variant name as a bare string.
template <class T, class V>
  requires SameRecord<T, operation::OpenCommandPalette> ||
           SameRecord<T, operation::ToggleFormulaView>
void for_each_field(T&, V&&) {}
template <class T, class V> requires SameRecord<T, operation::GoToCell>
void for_each_field(T& x, V&& v) { v("reference", x.reference); }
template <class T, class V> requires SameRecord<T, operation::RevealSheet>
void for_each_field(T& x, V&& v) { v("sheet_id", x.sheet_id); }
template <class T, class V> requires SameRecord<T, operation::RevealCell>
void for_each_field(T& x, V&& v) { v("sheet_id", x.sheet_id); v("col", x.col); v("row", x.row); }

// clang-format on

// Records that have a field list (and so a JSON object form).
template <class T>
concept Record = requires(const T& x) {
  // A type is a Record when some for_each_field overload accepts a const value of it with a
  // visitor taking any field. Scalars, strings, optionals and lists have no such overload.
  for_each_field(x, [](std::string_view, const auto&) {});
};

// Counts the fields by visiting a value-initialized T, so every Record must be default
// constructible. The result depends only on the type; for OpenCommandPalette it is 0.
template <Record T>
std::size_t field_count() {
  std::size_t n = 0;
  const T x{};
  for_each_field(x, [&](std::string_view, const auto&) { ++n; });
  return n;
}

// Names of the three records carried inside actions.
template <class T>
constexpr std::string_view record_name();
// Only these three records have names here. The primary template has no definition, so asking for
// the name of any other type does not build. Actions and operations take their names from
// variant_name instead.
template <>
constexpr std::string_view record_name<CellWrite>() {
  return "CellWrite";
}
template <>
constexpr std::string_view record_name<FormatWrite>() {
  return "FormatWrite";
}
template <>
constexpr std::string_view record_name<ImportedSheet>() {
  return "ImportedSheet";
}

}  // namespace quillo::fields
