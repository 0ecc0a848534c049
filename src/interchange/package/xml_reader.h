#pragma once
// A streaming, namespace-aware XML reader that calls a handler for each element and each run
// of text. Any DOCTYPE is refused, so no entity is ever declared or expanded, and elements may
// nest only so deep.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct XML_ParserStruct;

namespace quillo {

inline constexpr std::size_t kXmlMaxDepth = 256;

// An element or attribute name: its namespace URI (empty when it has none) and local part.
struct XmlName {
  std::string_view ns;
  std::string_view local;

  bool is(std::string_view uri, std::string_view name) const { return local == name && ns == uri; }
};

struct XmlAttribute {
  XmlName name;
  std::string_view value;
};

class XmlAttributes {
 public:
  explicit XmlAttributes(std::span<const XmlAttribute> attributes) : attributes_(attributes) {}
  std::optional<std::string_view> get(std::string_view ns, std::string_view local) const;
  // Every attribute but the namespace declarations, each name once, in document order.
  std::span<const XmlAttribute> all() const { return attributes_; }

 private:
  std::span<const XmlAttribute> attributes_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start_element(const XmlName& name, const XmlAttributes& attributes) = 0;
  virtual void end_element(const XmlName& name) = 0;
  // Text may arrive in several pieces.
  virtual void text(std::string_view) {}

  // Content the handler cannot accept stops the reading with this message, which is given back
  // as it is (it names its own place).
  void fail(std::string message) {
    if (!failure_) failure_ = std::move(message);
  }
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  std::optional<std::string> failure_;
};

class XmlReader {
 public:
  // `part` names the document in messages.
  XmlReader(std::string part, XmlHandler& handler);
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;
  ~XmlReader();

  std::expected<void, std::string> feed(std::string_view chunk);
  std::expected<void, std::string> finish();

 private:
  std::expected<void, std::string> parse(std::string_view chunk, bool last);
  static void on_start(void* self, const char* name, const char** attributes);
  static void on_end(void* self, const char* name);
  static void on_text(void* self, const char* text, int length);
  static void on_doctype(void* self, const char*, const char*, const char*, int);
  void stop(std::string message);
  void stop_for_handler();
  void stop_with_error(int code);
  std::optional<std::string> stop_reason() const;
  bool declare_namespaces(const char** attributes);
  std::expected<XmlName, int> resolve(std::string_view name, bool element) const;
  bool has_duplicate_attribute() const;

  // Prefixes in scope, innermost last. Expat's own namespace processing costs more than the
  // rest of the parse, so names are resolved here from the declarations.
  struct Binding {
    std::string prefix;  // empty for the default namespace
    std::string uri;
    std::size_t depth = 0;
  };
  std::vector<Binding> bindings_;
  std::vector<XmlAttribute> attributes_;

  std::string part_;
  XmlHandler& handler_;
  XML_ParserStruct* parser_;
  std::size_t depth_ = 0;
  std::optional<std::string> stopped_;
  bool stopped_by_handler_ = false;
};

// Parses a whole document held in memory.
std::expected<void, std::string> parse_xml(std::string part, std::string_view document,
                                           XmlHandler& handler);

}  // namespace quillo
