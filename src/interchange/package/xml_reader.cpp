#include "interchange/package/xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace quillo {
namespace {

// Expat joins a namespace URI and a local name with this separator.
constexpr char kSeparator = '\x1f';

XmlName split_name(const char* raw) {
  const std::string_view text(raw);
  const auto cut = text.find(kSeparator);
  if (cut == std::string_view::npos) return {{}, text};
  return {text.substr(0, cut), text.substr(cut + 1)};
}

}  // namespace

std::optional<std::string_view> XmlAttributes::get(std::string_view ns,
                                                   std::string_view local) const {
  for (const char** p = pairs_; p != nullptr && *p != nullptr; p += 2) {
    if (split_name(p[0]).is(ns, local)) return std::string_view(p[1]);
  }
  return std::nullopt;
}

XmlReader::XmlReader(std::string part, XmlHandler& handler)
    : part_(std::move(part)), handler_(handler), parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
  if (parser_ == nullptr) return;
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &XmlReader::on_start, &XmlReader::on_end);
  XML_SetCharacterDataHandler(parser_, &XmlReader::on_text);
  XML_SetStartDoctypeDeclHandler(parser_, &XmlReader::on_doctype);
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlReader::~XmlReader() {
  if (parser_ != nullptr) XML_ParserFree(parser_);
}

void XmlReader::stop(std::string message) {
  if (!stopped_) stopped_ = std::move(message);
  XML_StopParser(parser_, XML_FALSE);
}

void XmlReader::stop_for_handler() {
  stopped_by_handler_ = true;
  XML_StopParser(parser_, XML_FALSE);
}

void XmlReader::on_start(void* self, const char* name, const char** attributes) {
  auto& reader = *static_cast<XmlReader*>(self);
  if (reader.stopped_ || reader.stopped_by_handler_) return;
  if (++reader.depth_ > kXmlMaxDepth) {
    reader.stop(fmt::format("elements nest deeper than {} levels", kXmlMaxDepth));
    return;
  }
  reader.handler_.start_element(split_name(name), XmlAttributes(attributes));
  if (reader.handler_.failure()) reader.stop_for_handler();
}

void XmlReader::on_end(void* self, const char* name) {
  auto& reader = *static_cast<XmlReader*>(self);
  if (reader.stopped_ || reader.stopped_by_handler_) return;
  --reader.depth_;
  reader.handler_.end_element(split_name(name));
  if (reader.handler_.failure()) reader.stop_for_handler();
}

void XmlReader::on_text(void* self, const char* text, int length) {
  auto& reader = *static_cast<XmlReader*>(self);
  if (reader.stopped_ || reader.stopped_by_handler_) return;
  reader.handler_.text(std::string_view(text, static_cast<std::size_t>(length)));
  if (reader.handler_.failure()) reader.stop_for_handler();
}

void XmlReader::on_doctype(void* self, const char*, const char*, const char*, int) {
  // Entities are declared only inside a DOCTYPE; refusing it rules out their expansion.
  static_cast<XmlReader*>(self)->stop("a DOCTYPE declaration is not accepted");
}

std::optional<std::string> XmlReader::stop_reason() const {
  // The handler's messages say where they arose themselves.
  if (stopped_by_handler_) return *handler_.failure();
  if (stopped_) return fmt::format("{}: {}", part_, *stopped_);
  return std::nullopt;
}

std::expected<void, std::string> XmlReader::parse(std::string_view chunk, bool last) {
  if (parser_ == nullptr) {
    return std::unexpected(fmt::format("{}: cannot create an XML parser", part_));
  }
  if (auto failed = stop_reason()) return std::unexpected(std::move(*failed));
  // Expat takes lengths as int; feed large chunks in pieces.
  do {
    const std::size_t piece = std::min<std::size_t>(chunk.size(), INT_MAX / 2);
    const bool final_piece = last && piece == chunk.size();
    if (XML_Parse(parser_, chunk.data(), static_cast<int>(piece), final_piece) != XML_STATUS_OK) {
      if (auto failed = stop_reason()) return std::unexpected(std::move(*failed));
      return std::unexpected(fmt::format(
          "{}: XML error at line {}, column {}: {}", part_, XML_GetCurrentLineNumber(parser_),
          XML_GetCurrentColumnNumber(parser_) + 1, XML_ErrorString(XML_GetErrorCode(parser_))));
    }
    chunk.remove_prefix(piece);
  } while (!chunk.empty());
  return {};
}

std::expected<void, std::string> XmlReader::feed(std::string_view chunk) {
  return parse(chunk, false);
}

std::expected<void, std::string> XmlReader::finish() {
  return parse({}, true);
}

std::expected<void, std::string> parse_xml(std::string part, std::string_view document,
                                           XmlHandler& handler) {
  XmlReader reader(std::move(part), handler);
  if (auto fed = reader.feed(document); !fed) return fed;
  return reader.finish();
}

}  // namespace quillo
