/*
 * Builds nlohmann ordered_json trees from actions and operations by walking the field lists, then
 * dumps them compactly with strict UTF-8 handling. A unit variant becomes a bare string. Any other
 * variant becomes a one-member object keyed by the variant name, like {"Name": {"col": 1, ...}}. A
 * dump failure comes back as ActionError::encode with the library message, its bracketed prefix
 * removed. action_texts_are_utf8 walks the same lists to predict that failure without building any
 * JSON.
 */
#include "actions/action_json.h"

#include <type_traits>
#include <utility>

#include "actions/action_fields.h"
#include "model/currency.h"
#include "model/number_format.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;
namespace {

using Json = nlohmann::ordered_json;
using zarn::actions::ActionError;
using zarn::actions::EncodedAction;

template <class T>
Json to_json(const T& value);

template <class T>
Json record_json(const T& record) {
  Json object = Json::object();
  fields::for_each_field(record, [&](std::string_view name, const auto& field) {
    object[std::string(name)] = to_json(field);
  });
  return object;
}

template <class T>
Json to_json(const T& value) {
  // As in the debug text, string and bool are tested before integral, and string before begin().
  // This keeps bool a JSON boolean and text a JSON string rather than a number or an array.
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_integral_v<T>) {
    return Json(static_cast<std::uint64_t>(value));  // unsigned: plain digits
  } else if constexpr (std::is_same_v<T, Currency>) {
    // Enumerations are written by name, the same names that the reader's union schemas accept.
    return Json(std::string(currency_code(value)));
  } else if constexpr (std::is_same_v<T, DateStyle>) {
    return Json(std::string(date_style_name(value)));
  } else if constexpr (std::is_same_v<T, TimeStyle>) {
    return Json(std::string(time_style_name(value)));
  } else if constexpr (requires { value.has_value(); }) {
    // An empty optional writes null, so every object carries every declared key.
    return value ? to_json(*value) : Json(nullptr);
  } else if constexpr (requires { value.begin(); }) {
    Json array = Json::array();
    for (const auto& item : value) array.push_back(to_json(item));
    return array;
  } else {
    return record_json(value);
  }
}

template <class Tagged>
Json tagged_json(const Tagged& tagged) {
  return std::visit(
      [&](const auto& variant) {
        // field_count depends on the type, not the value, so a struct variant becomes an object
        // even when all its optionals are empty.
        if (fields::field_count<std::decay_t<decltype(variant)>>() == 0) {
          return Json(std::string(tagged.variant_name()));  // unit variant: a bare string
        }
        Json object = Json::object();
        object[std::string(tagged.variant_name())] = record_json(variant);
        return object;
      },
      tagged.value);
}

// Drops nlohmann's "[json.exception.type_error.316] " prefix; the rest is the reason.
std::string reason_of(const nlohmann::json::exception& e) {
  std::string_view what = e.what();
  // Text that does not start with "[json." or has no "] " is returned whole.
  if (const std::size_t end = what.find("] "); what.starts_with("[json.") && end != what.npos) {
    what.remove_prefix(end + 2);
  }
  return std::string(what);
}

std::expected<std::string, ActionError> compact_text(const Json& value) {
  try {
    // Strict: invalid UTF-8 fails instead of being written or replaced.
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(ActionError::encode(reason_of(e)));
  }
}

std::expected<EncodedAction, ActionError> encoded(std::string kind, const Json& value) {
  auto text = compact_text(value);
  if (!text) return std::unexpected(std::move(text.error()));
  EncodedAction out{std::move(kind), {}};
  // The payload buffer reserves at least 128 bytes, even for a short text such as a bare variant
  // name.
  out.payload.reserve(std::max<std::size_t>(128, text->size()));
  out.payload.assign(text->begin(), text->end());
  return out;
}

// Follows the same type branches as to_json, so it flags the strings the strict dump would refuse.
// Numbers and enums always pass.
template <class T>
bool texts_are_utf8(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return utf8::is_valid(value);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return true;
  } else if constexpr (requires { value.has_value(); }) {
    return !value || texts_are_utf8(*value);
  } else if constexpr (requires { value.begin(); }) {
    for (const auto& item : value) {
      if (!texts_are_utf8(item)) return false;
    }
    return true;
  } else {
    bool valid = true;
    fields::for_each_field(value, [&](std::string_view, const auto& field) {
      // Once one field fails, the remaining fields are still visited, but their checks are
      // skipped.
      valid = valid && texts_are_utf8(field);
    });
    return valid;
  }
}

}  // namespace

bool action_texts_are_utf8(const QuilloAction& action) {
  return std::visit([](const auto& variant) { return texts_are_utf8(variant); }, action.value);
}

Json action_json_value(const QuilloAction& action) {
  return tagged_json(action);
}
Json operation_json_value(const QuilloOperation& operation) {
  return tagged_json(operation);
}

std::expected<std::string, ActionError> action_json_text(const QuilloAction& action) {
  return compact_text(action_json_value(action));
}

std::expected<std::string, ActionError> operation_json_text(const QuilloOperation& operation) {
  return compact_text(operation_json_value(operation));
}

std::expected<EncodedAction, ActionError> encode_action_payload(std::string kind,
                                                                const QuilloAction& action) {
  return encoded(std::move(kind), action_json_value(action));
}

std::expected<EncodedAction, ActionError> encode_action_payload(std::string kind,
                                                                const QuilloOperation& operation) {
  return encoded(std::move(kind), operation_json_value(operation));
}

}  // namespace quillo
