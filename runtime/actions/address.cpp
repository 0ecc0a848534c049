/*
 * Writes an ActionAddress as its resource, one '#', then its action, escaping '%' and '#' within
 * each part so that the separator is the only raw '#'. decode splits on that single '#' and
 * unescapes each side. Because unescape accepts only %25 and %23, decode of encode gives back the
 * same address.
 */
#include "runtime/actions/address.h"

#include <optional>

namespace zarn::actions {
namespace {

void append_escaped(std::string& out, std::string_view part) {
  for (char c : part) {
    // '%' is escaped too; otherwise a name holding a literal "%23" would decode back to '#'.
    if (c == '%') {
      out += "%25";
    } else if (c == '#') {
      out += "%23";
    } else {
      out += c;
    }
  }
}

// Only the two escapes encode writes are accepted, so decoding is exact.
std::optional<std::string> unescape(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] != '%') {
      out += part[i];
      continue;
    }
    // substr clamps at the end of the text, so a trailing "%" or "%2" matches neither code and is
    // refused.
    const std::string_view code = part.substr(i + 1, 2);
    if (code == "25") {
      out += '%';
    } else if (code == "23") {
      out += '#';
    } else {
      return std::nullopt;
    }
    // The two code digits are skipped here, and the loop increment then moves past them.
    i += 2;
  }
  return out;
}

}  // namespace

std::string ActionAddress::encode() const {
  std::string out;
  // The reservation is only a lower bound, because each escape adds two bytes.
  out.reserve(resource.size() + action.size() + 1);
  append_escaped(out, resource);
  out += '#';
  append_escaped(out, action);
  return out;
}

std::expected<ActionAddress, std::string> ActionAddress::decode(std::string_view text) {
  const std::size_t hash = text.find('#');
  // Both a missing '#' and a second '#' are refused, since encode never writes a raw '#' inside a
  // part.
  if (hash == std::string_view::npos || text.find('#', hash + 1) != std::string_view::npos) {
    return std::unexpected(std::string("action address needs exactly one '#'"));
  }
  auto resource = unescape(text.substr(0, hash));
  auto action = unescape(text.substr(hash + 1));
  if (!resource || !action) {
    return std::unexpected(std::string("action address has an invalid escape"));
  }
  return ActionAddress{std::move(*resource), std::move(*action)};
}

}  // namespace zarn::actions
