// Reading the user's locale from the settings file. Every fault gives the default locale.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "model/locale.h"
#include "runtime/text/utf8.h"
#include "runtime/prefs/settings_path.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

using Json = nlohmann::json;

// Follows the events of the whole document but keeps only what the "locale" member needs, so
// memory stays small whatever the rest of the file holds. Returning false ends the parse.
class LocaleHandler final : public nlohmann::json_sax<Json> {
 public:
  // The locale when the member was found and read whole.
  std::optional<Locale> locale() const { return locale_; }

  // All scalars funnel into scalar(), sorted only into null, string and other, which is all a
  // field's value needs.
  bool null() override { return scalar(Scalar::Null, {}); }
  bool boolean(bool) override { return scalar(Scalar::Other, {}); }
  bool number_integer(number_integer_t) override { return scalar(Scalar::Other, {}); }
  bool number_unsigned(number_unsigned_t) override { return scalar(Scalar::Other, {}); }
  bool number_float(number_float_t, const string_t&) override { return scalar(Scalar::Other, {}); }
  bool string(string_t& value) override { return scalar(Scalar::String, value); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override { return on_key(name); }
  // A syntax error returns false, so sax_parse reports failure and the caller falls back to the
  // default locale.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Scalar { Null, String, Other };
  // Top: the top-level object. LocaleObject, LocaleArray: inside the locale member.
  // FieldObject: a field written as {"EUR": null}.
  enum class Where { Start, Top, LocaleObject, LocaleArray, FieldObject, End };
  // The slot of a locale key that names no field, and of array elements past the fourth.
  static constexpr int kIgnored = -1;

  bool scalar(Scalar kind, std::string_view text) {
    if (skip_depth_ > 0) return true;
    switch (where_) {
      case Where::Start:
        return false;  // the top level is not an object
      // At the top level a scalar is accepted under any key but "locale", whose value must be an
      // object or an array.
      case Where::Top:
        if (!next_is_locale_) return true;
        return false;  // "locale" holds neither an object nor an array
      case Where::LocaleObject:
      case Where::LocaleArray: {
        const int slot = take_slot();
        // An unknown key's value is skipped inside an object, but a fifth array element ends the
        // parse.
        if (slot == kIgnored) return where_ == Where::LocaleObject;
        // A field's scalar must be a string naming a known value, e.g. "EUR" for currency; a
        // number or null fails.
        return kind == Scalar::String && set_field(slot, text);
      }
      case Where::FieldObject:
        // In {"EUR": null} the one value must follow the one key and be null; anything else fails.
        if (kind != Scalar::Null || field_keys_ != 1 || field_has_value_) return false;
        field_has_value_ = true;
        return true;
      case Where::End:
        return false;
    }
    return false;
  }

  // Each open inside a skipped subtree only deepens the skip, and close() counts it back off.
  bool open(bool object) {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    switch (where_) {
      case Where::Start:
        if (!object) return false;
        where_ = Where::Top;
        return true;
      case Where::Top:
        if (!next_is_locale_) {
          skip_depth_ = 1;
          return true;
        }
        next_is_locale_ = false;
        where_ = object ? Where::LocaleObject : Where::LocaleArray;
        return true;
      case Where::LocaleObject:
      case Where::LocaleArray: {
        const int slot = take_slot();
        if (slot == kIgnored) {
          // An unknown key's compound value is skipped in the object form, but a fifth element of
          // the array form is a fault.
          if (where_ == Where::LocaleArray) return false;
          skip_depth_ = 1;
          return true;
        }
        // A field given as an object enters FieldObject with fresh counters, remembering which
        // level to return to.
        if (!object) return false;
        field_slot_ = slot;
        field_keys_ = 0;
        field_has_value_ = false;
        field_parent_ = where_;
        where_ = Where::FieldObject;
        return true;
      }
      case Where::FieldObject:
      case Where::End:
        return false;
    }
    return false;
  }

  bool close() {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    switch (where_) {
      case Where::Top:
        where_ = Where::End;
        return true;
      case Where::LocaleObject:
      case Where::LocaleArray: {
        Locale locale;
        // All four fields must have been read, so a missing one, or an array of fewer than four
        // elements, makes the locale a fault rather than half-filled.
        if (!currency_ || !date_format_ || !time_format_ || !measurement_) return false;
        locale.currency = *currency_;
        locale.date_format = *date_format_;
        locale.time_format = *time_format_;
        locale.measurement = *measurement_;
        locale_ = locale;
        // Back at the top level, later keys are still read, and a second "locale" key fails in
        // on_key.
        where_ = Where::Top;
        return true;
      }
      case Where::FieldObject:
        if (field_keys_ != 1 || !field_has_value_) return false;
        // The single key is the field's value: {"EUR": null} sets the currency as "EUR" would.
        if (!set_field(field_slot_, field_name_)) return false;
        where_ = field_parent_;
        return true;
      case Where::Start:
      case Where::End:
        return false;
    }
    return false;
  }

  bool on_key(std::string_view name) {
    if (skip_depth_ > 0) return true;
    switch (where_) {
      case Where::Top:
        next_is_locale_ = name == "locale";
        // A second "locale" key ends the parse rather than overriding the first.
        if (next_is_locale_ && locale_seen_) return false;
        locale_seen_ = locale_seen_ || next_is_locale_;
        return true;
      case Where::LocaleObject:
        // Any key repeated inside the locale object, known or not, ends the parse.
        if (!locale_keys_.emplace(name).second) return false;
        next_slot_ = field_index(name);
        return true;
      case Where::FieldObject:
        // A second key makes the field object ambiguous and ends the parse.
        if (++field_keys_ > 1) return false;
        field_name_ = name;
        return true;
      default:
        return false;
    }
  }

  static int field_index(std::string_view name) {
    if (name == "currency") return 0;
    if (name == "date_format") return 1;
    if (name == "time_format") return 2;
    if (name == "measurement") return 3;
    return kIgnored;
  }

  // The field that the next value at the locale's level fills.
  int take_slot() {
    // Array elements fill slots 0 to 3 in order (currency, date format, time format, measurement),
    // then kIgnored.
    if (where_ == Where::LocaleArray) return array_elements_ < 4 ? array_elements_++ : kIgnored;
    return next_slot_;
  }

  bool set_field(int slot, std::string_view name) {
    switch (slot) {
      case 0:
        return (currency_ = currency_from_name(name)).has_value();
      case 1:
        return (date_format_ = date_style_from_name(name)).has_value();
      case 2:
        return (time_format_ = time_style_from_name(name)).has_value();
      case 3:
        return (measurement_ = measurement_from_name(name)).has_value();
      default:
        return false;
    }
  }

  Where where_ = Where::Start;
  std::size_t skip_depth_ = 0;  // depth inside a value nobody reads
  bool next_is_locale_ = false;
  bool locale_seen_ = false;
  std::set<std::string, std::less<>> locale_keys_;
  int next_slot_ = kIgnored;
  int array_elements_ = 0;
  int field_slot_ = kIgnored;
  int field_keys_ = 0;
  bool field_has_value_ = false;
  std::string field_name_;
  Where field_parent_ = Where::LocaleObject;
  // These fill as fields are read and become a Locale only when the locale value closes with all
  // four present.
  std::optional<Currency> currency_;
  std::optional<DateStyle> date_format_;
  std::optional<TimeStyle> time_format_;
  std::optional<Measurement> measurement_;
  std::optional<Locale> locale_;
};

// The whole file when it is a regular file of at most kMaxSettingsBytes.
std::optional<std::string> read_settings_file(const std::filesystem::path& path) {
  // Non-blocking so that a FIFO in the file's place cannot stall the caller.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  // Anything but a regular file within the limit, or a failed fstat, gives no text.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) <= kMaxSettingsBytes) {
    // One byte past the limit tells a file that grew since fstat.
    std::string buffer(kMaxSettingsBytes + 1, '\0');
    std::size_t size = 0;
    bool failed = false;
    while (size < buffer.size()) {
      const ssize_t got = ::read(fd, buffer.data() + size, buffer.size() - size);
      // An interrupted read is retried; any other error stops the loop and discards what was read.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      size += static_cast<std::size_t>(got);
    }
    // A file that grew past the limit after fstat fills all limit+1 bytes and is refused.
    if (!failed && size <= kMaxSettingsBytes) {
      buffer.resize(size);
      text = std::move(buffer);
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

Locale read_locale_setting(std::string_view text) {
  // The limit is checked again for text from any caller, and text that is not valid UTF-8 is
  // refused before parsing.
  if (text.size() > kMaxSettingsBytes || !utf8::is_valid(text)) return Locale{};
  LocaleHandler handler;
  try {
    // Any fault the handler reports, even after a complete locale was read, makes the whole result
    // the default.
    if (!Json::sax_parse(text.begin(), text.end(), &handler)) return Locale{};
  } catch (...) {
    return Locale{};
  }
  // A well-formed file without a "locale" key also gives the default.
  return handler.locale().value_or(Locale{});
}

Locale load_user_locale() {
  const auto path = zarn::prefs::settings_path();
  if (!path) return Locale{};
  const auto text = read_settings_file(*path);
  if (!text) return Locale{};
  return read_locale_setting(*text);
}

}  // namespace quillo
