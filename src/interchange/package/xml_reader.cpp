/*
 * Drives expat without its own namespace support and resolves prefixes here. on_start binds the
 * element's xmlns declarations in bindings_, tagged with the element's depth, then resolves the
 * element and attribute names and passes them to the handler; on_end pops the bindings of the
 * closing depth. A stop is recorded in stopped_ (the reader's own message) or stopped_by_handler_
 * (the handler's failure), and either one halts expat; parse turns it into the returned error.
 * Names and values given to the handler are views into expat's buffers and into bindings_, which
 * later events change.
 */
#include "interchange/package/xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace quillo {
namespace {

// The URI that the xml prefix is bound to; no other prefix, and no default declaration, may take
// it or the xmlns URI.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

}  // namespace

std::optional<std::string_view> XmlAttributes::get(std::string_view ns,
                                                   std::string_view local) const {
  for (const XmlAttribute& attribute : attributes_) {
    // The first match wins; on_start refuses repeated names before the handler sees them.
    if (attribute.name.is(ns, local)) return attribute.value;
  }
  return std::nullopt;
}

XmlReader::XmlReader(std::string part, XmlHandler& handler)
    : part_(std::move(part)), handler_(handler), parser_(XML_ParserCreate(nullptr)) {
  // A failed creation leaves the reader inert, and parse reports it on first use.
  if (parser_ == nullptr) return;
  // Bound at depth 0, below the root's depth of 1, so on_end never pops it.
  bindings_.push_back({"xml", std::string(kXmlNamespace), 0});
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
  // Only the first message is kept, but a later stop still halts expat.
  if (!stopped_) stopped_ = std::move(message);
  XML_StopParser(parser_, XML_FALSE);
}

void XmlReader::stop_for_handler() {
  // The handler keeps its own message, so only the flag is set here.
  stopped_by_handler_ = true;
  XML_StopParser(parser_, XML_FALSE);
}

// The same message, at the same place, as expat's own namespace processing gives.
void XmlReader::stop_with_error(int code) {
  // Expat's column is 0-based, hence the + 1.
  stop(fmt::format("XML error at line {}, column {}: {}", XML_GetCurrentLineNumber(parser_),
                   XML_GetCurrentColumnNumber(parser_) + 1,
                   XML_ErrorString(static_cast<XML_Error>(code))));
}

// Takes the element's xmlns attributes into scope; false (and stopped) for a declaration that
// namespaces forbid.
bool XmlReader::declare_namespaces(const char** attributes) {
  // Expat passes attributes as a null-terminated array of name and value pairs.
  for (const char** p = attributes; *p != nullptr; p += 2) {
    const std::string_view name(p[0]);
    if (!name.starts_with("xmlns")) continue;
    const std::string_view uri(p[1]);
    // Exactly "xmlns" declares the default namespace; an empty URI is bound too, and it makes
    // unprefixed elements resolve to no namespace.
    if (name.size() == 5) {
      if (uri == kXmlNamespace || uri == kXmlnsNamespace) {
        stop_with_error(XML_ERROR_RESERVED_NAMESPACE_URI);
        return false;
      }
      bindings_.push_back({std::string(), std::string(uri), depth_});
      continue;
    }
    // A name such as "xmlnsfoo" is an ordinary attribute and is handled in on_start's attribute
    // pass.
    if (name[5] != ':') continue;
    const std::string_view prefix = name.substr(6);
    if (prefix == "xmlns") {
      stop_with_error(XML_ERROR_RESERVED_PREFIX_XMLNS);
      return false;
    }
    // The xml prefix may be bound only to its own URI, and no other prefix may take either
    // reserved URI. For example, xmlns:xml with the xml URI is accepted and bound again.
    if (prefix == "xml" ? uri != kXmlNamespace : (uri == kXmlNamespace || uri == kXmlnsNamespace)) {
      stop_with_error(prefix == "xml" ? XML_ERROR_RESERVED_PREFIX_XML
                                      : XML_ERROR_RESERVED_NAMESPACE_URI);
      return false;
    }
    // An empty URI on a prefix would undeclare it, which Namespaces 1.0 forbids.
    if (uri.empty()) {
      stop_with_error(XML_ERROR_UNDECLARING_PREFIX);
      return false;
    }
    // Bindings take the element's depth and are added before the element's own name is resolved,
    // so a tag can use a prefix it declares itself.
    bindings_.push_back({std::string(prefix), std::string(uri), depth_});
  }
  return true;
}

// A prefixed name's namespace is its prefix's; an unprefixed element's is the default
// namespace, an unprefixed attribute's none. The error is expat's: a name that is no qualified
// name, or a prefix that is not declared.
std::expected<XmlName, int> XmlReader::resolve(std::string_view name, bool element) const {
  // With t bound to U, "t:cell" gives {U, "cell"}, while ":a", "a:" and "a:b:c" are invalid
  // tokens.
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) {
    if (element) {
      // Searching from the innermost binding lets a nearer declaration shadow an outer one.
      for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
        if (b->prefix.empty()) return XmlName{b->uri, name};
      }
    }
    return XmlName{{}, name};
  }
  if (colon == 0 || colon + 1 == name.size() ||
      name.find(':', colon + 1) != std::string_view::npos) {
    return std::unexpected(XML_ERROR_INVALID_TOKEN);
  }
  const std::string_view prefix = name.substr(0, colon);
  for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
    if (b->prefix.size() == prefix.size() && b->prefix == prefix) {
      return XmlName{b->uri, name.substr(colon + 1)};
    }
  }
  return std::unexpected(XML_ERROR_UNBOUND_PREFIX);
}

// Two prefixes bound to one namespace can name one attribute twice; expat catches every other
// repetition itself.
bool XmlReader::has_duplicate_attribute() const {
  const auto same = [](const XmlName& a, const XmlName& b) {
    return a.local == b.local && a.ns == b.ns;
  };
  const std::size_t count = attributes_.size();
  // Up to 16 attributes are compared pairwise without allocating. Only pairs whose first name has
  // a namespace are tried, because two equal unprefixed names are already refused by expat.
  if (count <= 16) {
    for (std::size_t i = 0; i < count; ++i) {
      if (attributes_[i].name.ns.empty()) continue;
      for (std::size_t j = i + 1; j < count; ++j) {
        if (same(attributes_[i].name, attributes_[j].name)) return true;
      }
    }
    return false;
  }
  std::vector<XmlName> names;
  names.reserve(count);
  for (const XmlAttribute& attribute : attributes_) names.push_back(attribute.name);
  // Sorting by local name and then namespace puts equal names next to each other; with a and b
  // both bound to U, a:x and b:x both become {U, x} and end up adjacent.
  std::sort(names.begin(), names.end(), [](const XmlName& a, const XmlName& b) {
    return a.local != b.local ? a.local < b.local : a.ns < b.ns;
  });
  return std::adjacent_find(names.begin(), names.end(), same) != names.end();
}

void XmlReader::on_start(void* self, const char* name, const char** attributes) {
  auto& reader = *static_cast<XmlReader*>(self);
  // Expat may still deliver events after a stop; they are ignored here.
  if (reader.stopped_ || reader.stopped_by_handler_) return;
  // The root has depth 1, so with a limit of 256 the 257th nested level is refused.
  if (++reader.depth_ > kXmlMaxDepth) {
    reader.stop(fmt::format("elements nest deeper than {} levels", kXmlMaxDepth));
    return;
  }
  if (!reader.declare_namespaces(attributes)) return;
  const auto element = reader.resolve(name, true);
  if (!element) {
    reader.stop_with_error(element.error());
    return;
  }
  // attributes_ is reused for each element, and the handler may look at it only during
  // start_element.
  reader.attributes_.clear();
  for (const char** p = attributes; *p != nullptr; p += 2) {
    const std::string_view raw(p[0]);
    // Namespace declarations are consumed above and not given to the handler as attributes.
    if (raw.starts_with("xmlns") && (raw.size() == 5 || raw[5] == ':')) continue;
    const auto attribute = reader.resolve(raw, false);
    if (!attribute) {
      reader.stop_with_error(attribute.error());
      return;
    }
    reader.attributes_.push_back({*attribute, std::string_view(p[1])});
  }
  if (reader.has_duplicate_attribute()) {
    reader.stop_with_error(XML_ERROR_DUPLICATE_ATTRIBUTE);
    return;
  }
  reader.handler_.start_element(*element, XmlAttributes(reader.attributes_));
  // Checking the handler after every call halts expat at the first event it rejects.
  if (reader.handler_.failure()) reader.stop_for_handler();
}

void XmlReader::on_end(void* self, const char* name) {
  auto& reader = *static_cast<XmlReader*>(self);
  if (reader.stopped_ || reader.stopped_by_handler_) return;
  // Declared on the start tag, so it resolves.
  const XmlName element = reader.resolve(name, true).value_or(XmlName{});
  // end_element runs before the pop because the name's namespace may be a view into a binding this
  // element declared.
  reader.handler_.end_element(element);
  // Every binding declared on this element carries its depth, so all of them go here.
  while (!reader.bindings_.empty() && reader.bindings_.back().depth == reader.depth_) {
    reader.bindings_.pop_back();
  }
  --reader.depth_;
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
  // The part name goes in front, so part "content.xml" gives "content.xml: a DOCTYPE declaration
  // is not accepted".
  if (stopped_) return fmt::format("{}: {}", part_, *stopped_);
  return std::nullopt;
}

std::expected<void, std::string> XmlReader::parse(std::string_view chunk, bool last) {
  if (parser_ == nullptr) {
    return std::unexpected(fmt::format("{}: cannot create an XML parser", part_));
  }
  // Once stopped, every later feed or finish returns the same error without calling expat.
  if (auto failed = stop_reason()) return std::unexpected(std::move(*failed));
  // Expat takes lengths as int; feed large chunks in pieces.
  do {
    // A 2 GiB chunk goes in as two pieces of INT_MAX / 2 bytes and one of 2 bytes.
    const std::size_t piece = std::min<std::size_t>(chunk.size(), INT_MAX / 2);
    // Only the last piece of the finishing call is marked final. finish passes an empty chunk,
    // which the do loop still sends once so that expat can end the document.
    const bool final_piece = last && piece == chunk.size();
    if (XML_Parse(parser_, chunk.data(), static_cast<int>(piece), final_piece) != XML_STATUS_OK) {
      // A stop makes XML_Parse fail with a generic abort, so the recorded reason is reported
      // instead.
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
