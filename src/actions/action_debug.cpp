/*
 * Renders actions, operations and the records they carry as one-line diagnostic text by walking
 * each record's field list and dispatching on the type of each field. tagged_text names the outer
 * record after its active variant, and record_text names it with record_name. append recurses into
 * optionals, lists and nested records, and append_record writes the braces and separators.
 */
#include "actions/action_debug.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "actions/action_fields.h"
#include "model/number_format.h"

namespace quillo {
namespace {

// Declared ahead because append and append_record call each other for nested records.
template <class T>
void append(std::string& out, const T& value);

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\u{{{:x}}}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

template <class T>
void append_record(std::string& out, std::string_view name, const T& record) {
  out += name;
  bool first = true;
  fields::for_each_field(record, [&](std::string_view field, const auto& value) {
    out += first ? " { " : ", ";
    first = false;
    out += field;
    out += ": ";
    append(out, value);
  });
  // A record with no fields, such as a unit variant, prints its bare name. Otherwise the braces
  // close after the last field, giving text like Name { col: 1, row: 2 }.
  if (!first) out += " }";
}

template <class T>
void append(std::string& out, const T& value) {
  // The string branch comes before the begin() test so text is quoted rather than listed character
  // by character. The bool branch comes before the integral one because bool is an integral type.
  if constexpr (std::is_same_v<T, std::string>) {
    append_quoted(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    out += fmt::format("{}", value);
  } else if constexpr (std::is_same_v<T, Currency> || std::is_same_v<T, DateStyle> ||
                       std::is_same_v<T, TimeStyle>) {
    out += debug_name(value);
  } else if constexpr (requires { value.has_value(); }) {
    if (!value) {
      out += "None";
    } else {
      out += "Some(";
      append(out, *value);
      out += ')';
    }
  } else if constexpr (requires { value.begin(); }) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ", ";
      first = false;
      append(out, item);
    }
    out += ']';
  } else {
    append_record(out, fields::record_name<T>(), value);
  }
}

template <class Tagged>
std::string tagged_text(const Tagged& tagged) {
  std::string out;
  std::visit([&](const auto& v) { append_record(out, tagged.variant_name(), v); }, tagged.value);
  return out;
}

template <class T>
std::string record_text(const T& record) {
  std::string out;
  append(out, record);
  return out;
}

}  // namespace

std::string debug_text(const QuilloAction& action) {
  return tagged_text(action);
}
std::string debug_text(const QuilloOperation& operation) {
  return tagged_text(operation);
}
std::string debug_text(const CellWrite& write) {
  return record_text(write);
}
std::string debug_text(const FormatWrite& write) {
  return record_text(write);
}
std::string debug_text(const ImportedSheet& sheet) {
  return record_text(sheet);
}

}  // namespace quillo
