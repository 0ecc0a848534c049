/*
 * Converts the three workbook conventions to and from texts in the "settings" map. Reading never
 * creates the map and leaves each field at its default when the map or a value is missing; writing
 * creates the map through doc_settings_map and commits nothing.
 */
#include "doc/doc_settings.h"

#include <string>

#include "doc/doc_containers.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

WorkbookConventions doc_read_settings(const Document& doc) {
  WorkbookConventions settings;
  const auto map = doc_lookup_settings_map(doc);
  if (!map) return settings;
  // A value that is not text is skipped like a missing one.
  if (const auto code = text_value(doc.get(*map, "currency"))) {
    settings.currency = parse_currency_code(*code);
  }
  if (const auto style = text_value(doc.get(*map, "date_format"))) {
    settings.date_format = date_style_from_name(*style);
  }
  if (const auto clock = text_value(doc.get(*map, "time_format"))) {
    settings.time_format = time_style_from_name(*clock);
  }
  return settings;
}

namespace {

// Deleting an absent value, rather than leaving the old one, keeps a reader from seeing an earlier
// setting.
void put_or_delete(Document& doc, const ObjId& map, std::string_view key,
                   std::optional<std::string_view> text) {
  if (text) {
    (void)doc.put(map, key, std::string(*text));
  } else {
    (void)doc.delete_key(map, key);
  }
}

}  // namespace

void doc_write_settings(Document& doc, const WorkbookConventions& settings) {
  const ObjId map = doc_settings_map(doc);
  put_or_delete(
      doc, map, "currency",
      settings.currency ? std::optional(currency_code(*settings.currency)) : std::nullopt);
  put_or_delete(
      doc, map, "date_format",
      settings.date_format ? std::optional(date_style_name(*settings.date_format)) : std::nullopt);
  put_or_delete(
      doc, map, "time_format",
      settings.time_format ? std::optional(time_style_name(*settings.time_format)) : std::nullopt);
}

}  // namespace quillo
