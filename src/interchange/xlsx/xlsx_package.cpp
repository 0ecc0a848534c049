/*
 * Reads the frame of an XLSX package to find the workbook, its sheets and the parts they use.
 * read_xlsx_workbook_info first requires [Content_Types].xml and follows the package-level
 * relationships to the officeDocument part. It then checks that part's content type, reads the
 * workbook's own relationships and the workbook XML, and matches each sheet to its part by
 * relationship id, keeping the workbook's sheet order. Three event handlers each collect only what
 * they need from start_element; relationship targets are resolved against the folder of the part
 * that owns them.
 */
#include "interchange/xlsx/xlsx_package.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "interchange/import/import_limits.h"
#include "interchange/package/package_part.h"
#include "interchange/package/package_path.h"
#include "interchange/xlsx/ooxml_names.h"

namespace quillo {
namespace {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved entry name
};

// Matches a type URI by its last path segment, so transitional and strict URIs both count.
// ".../officeDocument" matches, but "...xofficeDocument" does not, and neither does a type that is
// only the segment itself.
bool type_is(std::string_view type, std::string_view last_segment) {
  return type.ends_with(last_segment) && type.size() > last_segment.size() &&
         type[type.size() - last_segment.size() - 1] == '/';
}

// Lowercases byte by byte, so extensions and part names in the content types compare without
// regard to case.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

class RelationshipsHandler : public XmlHandler {
 public:
  explicit RelationshipsHandler(std::string_view folder) : folder_(folder) {}
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    if (!name.is(kPackageRelationshipsNs, "Relationship")) return;
    // External targets are not entries of the package, so they are skipped.
    if (attributes.get({}, "TargetMode").value_or("") == "External") return;
    // Missing attributes become empty strings; duplicate Ids are kept and left for the caller to
    // settle.
    relationships.push_back(
        {std::string(attributes.get({}, "Id").value_or("")),
         std::string(attributes.get({}, "Type").value_or("")),
         resolve_part_target(folder_, attributes.get({}, "Target").value_or(""))});
  }
  void end_element(const XmlName&) override {}
  std::vector<Relationship> relationships;

 private:
  std::string folder_;
};

std::expected<std::vector<Relationship>, std::string> read_relationships(ZipReader& package,
                                                                         std::string_view part) {
  const std::string rels = relationships_part(part);
  // A part with no relationships part simply has no relationships; this is not an error.
  if (!package.contains(rels)) return std::vector<Relationship>{};
  RelationshipsHandler handler(part_folder(part));
  if (auto read = read_xml_part(package, rels, handler); !read)
    return std::unexpected(read.error());
  return std::move(handler.relationships);
}

class ContentTypesHandler : public XmlHandler {
 public:
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    // Default keys a lowercased extension and Override keys a lowercased absolute part name; a
    // later entry with the same key replaces an earlier one.
    if (name.ns != kContentTypesNs) return;
    const auto type = std::string(attributes.get({}, "ContentType").value_or(""));
    if (name.local == "Default") {
      defaults[ascii_lower(attributes.get({}, "Extension").value_or(""))] = type;
    } else if (name.local == "Override") {
      overrides[ascii_lower(attributes.get({}, "PartName").value_or(""))] = type;
    }
  }
  void end_element(const XmlName&) override {}

  // An Override for "/" + part takes precedence, then the Default for the text after the last dot.
  // "xl/workbook.xml" is looked up as "/xl/workbook.xml" and then as "xml"; if neither is found
  // the type is empty.
  std::string type_of(std::string_view part) const {
    // GCC 12 reports a bogus overlapping copy of 2^63 bytes inside the inlined prepend (GCC bug
    // 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    if (auto it = overrides.find(ascii_lower("/" + std::string(part))); it != overrides.end()) {
      return it->second;
    }
#pragma GCC diagnostic pop
    const auto dot = part.rfind('.');
    if (dot == std::string_view::npos) return {};
    auto it = defaults.find(ascii_lower(part.substr(dot + 1)));
    return it == defaults.end() ? std::string() : it->second;
  }

  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> overrides;
};

bool is_workbook_content_type(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
      "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
      "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
      "application/vnd.ms-excel.template.macroEnabled.main+xml"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

class WorkbookHandler : public XmlHandler {
 public:
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    if (!is_spreadsheetml(name.ns)) return;
    // Only "1" or "true" turns on the 1904 system; a later workbookPr overwrites an earlier one.
    if (name.local == "workbookPr") {
      const auto flag = attributes.get({}, "date1904").value_or("");
      date1904 = flag == "1" || flag == "true";
    } else if (name.local == "sheet") {
      std::string id;
      // Both relationship namespaces are tried in turn, so when both are present the strict one is
      // the one kept.
      for (const auto* ns : {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                             "http://purl.oclc.org/ooxml/officeDocument/relationships"}) {
        if (auto value = attributes.get(ns, "id")) id = std::string(*value);
      }
      sheets.push_back({std::string(attributes.get({}, "name").value_or("")), std::move(id)});
    }
  }
  void end_element(const XmlName&) override {}

  bool date1904 = false;
  std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
};

}  // namespace

std::expected<XlsxWorkbookInfo, std::string> read_xlsx_workbook_info(ZipReader& package) {
  if (!package.contains("[Content_Types].xml")) {
    return std::unexpected(
        std::string("the file is not an XLSX package: it has no [Content_Types].xml"));
  }
  auto root = read_relationships(package, "");
  if (!root) return std::unexpected(root.error());
  std::string workbook;
  // If several officeDocument relationships exist, the last one is taken.
  for (const auto& relationship : *root) {
    if (type_is(relationship.type, "officeDocument")) workbook = relationship.target;
  }
  if (workbook.empty()) {
    return std::unexpected(std::string("the XLSX package names no workbook part"));
  }
  ContentTypesHandler types;
  if (auto read = read_xml_part(package, "[Content_Types].xml", types); !read) {
    return std::unexpected(read.error());
  }
  const std::string type = types.type_of(workbook);
  if (!is_workbook_content_type(type)) {
    return std::unexpected(fmt::format(
        "the workbook part {} has content type \"{}\", not that of a spreadsheet workbook",
        workbook, type));
  }

  auto relationships = read_relationships(package, workbook);
  if (!relationships) return std::unexpected(relationships.error());
  WorkbookHandler handler;
  if (auto read = read_xml_part(package, workbook, handler); !read) {
    return std::unexpected(read.error());
  }

  XlsxWorkbookInfo info;
  info.date1904 = handler.date1904;
  for (const auto& relationship : *relationships) {
    // Here too the last matching relationship is taken; a missing one leaves the field empty.
    if (type_is(relationship.type, "sharedStrings")) info.shared_strings_part = relationship.target;
    if (type_is(relationship.type, "styles")) info.styles_part = relationship.target;
  }
  // Checked before any sheet's part is looked up or read.
  if (auto fits = admit_sheet_count(handler.sheets.size()); !fits) {
    return std::unexpected(fits.error());
  }
  // The first relationship of an id is the one that counts.
  std::unordered_map<std::string_view, const Relationship*> by_id;
  by_id.reserve(relationships->size());
  // The keys view strings inside `*relationships`, which outlives this map.
  for (const auto& relationship : *relationships) by_id.try_emplace(relationship.id, &relationship);
  // An id with no relationship fails the whole read. A matched relationship that is not a
  // worksheet gets an empty part, which read_xlsx keeps as a sheet without cells.
  for (auto& [name, id] : handler.sheets) {
    const auto found = by_id.find(id);
    if (found == by_id.end()) {
      return std::unexpected(fmt::format("sheet {} names no part of the package", name));
    }
    const Relationship& relationship = *found->second;
    info.sheets.push_back({std::move(name), type_is(relationship.type, "worksheet")
                                                ? relationship.target
                                                : std::string()});
  }
  return info;
}

}  // namespace quillo
