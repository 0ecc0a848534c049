/*
 * Tests read_locale_setting, which takes a Locale from the text of a settings JSON file, and
 * load_user_locale, which finds and reads that file. The "locale" member may be an object with
 * four named fields in any order, or an array of four entries in fixed order. Each entry may be a
 * string or a one-key object whose value is null. Anything else gives the default Locale: a
 * missing, unknown, wrongly cased or repeated field, a repeated key, or JSON that is not one valid
 * value. The fixture points XDG_CONFIG_HOME at a fresh temporary directory for each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/locale.h"

namespace quillo {
namespace {

// The default Locale, which every rejected input must give.
const Locale kDefault{};
const Locale kEuro{Currency::EUR, DateStyle::EU, TimeStyle::H24, Measurement::Metric};
const Locale kYenLong{Currency::JPY, DateStyle::Long, TimeStyle::H12, Measurement::Imperial};

TEST(ReadLocaleSetting, Cases) {
  const struct {
    const char* text;
    Locale expected;
  } cases[] = {
      {R"({"locale": {"currency": "EUR", "date_format": "EU", "time_format": "H24",
           "measurement": "Metric"}})",
       kEuro},
      // Fields in any order, beside other members of the file.
      {R"({"theme": {"locale": 1, "x": [[{}]]}, "locale": {"measurement": "Imperial",
           "time_format": "H12", "date_format": "Long", "currency": "JPY"}, "z": null})",
       kYenLong},
      {R"({"locale": ["JPY", "Long", "H12", "Imperial"]})", kYenLong},
      {R"({"locale": [{"JPY": null}, "Long", {"H12": null}, {"Imperial": null}]})", kYenLong},
      {R"({"locale": {"currency": {"EUR": null}, "date_format": {"EU": null},
           "time_format": "H24", "measurement": "Metric"}})",
       kEuro},
      // A fifth, unrelated key is ignored whatever it holds.
      {R"({"locale": {"currency": "EUR", "date_format": "EU", "time_format": "H24",
           "measurement": "Metric", "calendar": {"a": [1, {"b": 2}]}}})",
       kEuro},
      // Everything below gives the default locale.
      {"", kDefault},
      {"null", kDefault},
      {"[]", kDefault},
      {R"("locale")", kDefault},
      {"{}", kDefault},
      {R"({"locale": null})", kDefault},
      {R"({"locale": "EUR"})", kDefault},
      {R"({"locale": {"currency": "EUR", "date_format": "EU", "time_format": "H24"}})", kDefault},
      {R"({"locale": {"currency": "eur", "date_format": "EU", "time_format": "H24",
           "measurement": "Metric"}})",
       kDefault},
      {R"({"locale": {"currency": "EUR", "date_format": "Iso", "time_format": "H24",
           "measurement": "Metric"}})",
       kDefault},
      {R"({"locale": ["EUR", "EU", "H24", "Metric", "x"]})", kDefault},
      {R"({"locale": ["EUR", "EU", "H24"]})", kDefault},
      {R"({"locale": ["EUR", "EU", "H24", ["Metric"]]})", kDefault},
      {R"({"locale": {"currency": "EUR", "currency": "EUR", "date_format": "EU",
           "time_format": "H24", "measurement": "Metric"}})",
       kDefault},
      {R"({"locale": {"currency": "EUR", "date_format": "EU", "time_format": "H24",
           "measurement": "Metric", "x": 1, "x": 2}})",
       kDefault},
      {R"({"locale": ["EUR", "EU", "H24", "Metric"], "locale": ["EUR", "EU", "H24", "Metric"]})",
       kDefault},
      {R"({"locale": [{"EUR": 1}, "EU", "H24", "Metric"]})", kDefault},
      {R"({"locale": [{"EUR": null, "GBP": null}, "EU", "H24", "Metric"]})", kDefault},
      {R"({"locale": [{}, "EU", "H24", "Metric"]})", kDefault},
      {R"({"locale": [{"EUR": {}}, "EU", "H24", "Metric"]})", kDefault},
      {R"({"locale": [7, "EU", "H24", "Metric"]})", kDefault},
      // Not one JSON value: a trailing fault spoils an otherwise valid locale.
      {R"({"locale": ["EUR", "EU", "H24", "Metric"]} x)", kDefault},
      {R"({"locale": ["EUR", "EU", "H24", "Metric"], "x": [)", kDefault},
      {"{\"locale\": [\"EUR\", \"EU\", \"H24\", \"Metric\"], \"x\": \"\xff\"}", kDefault},
  };
  // Each failure message prints the input text.
  for (const auto& c : cases) {
    EXPECT_EQ(read_locale_setting(c.text), c.expected) << c.text;
  }
}

TEST(ReadLocaleSetting, DeepNestingElsewhereIsHarmless) {
  // 200000 nested arrays under another key must not stop the locale from being read, and 300000
  // unclosed brackets must simply give the default.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(
      read_locale_setting(R"({"x": )" + deep + R"(, "locale": ["EUR", "EU", "H24", "Metric"]})"),
      kEuro);
  EXPECT_EQ(read_locale_setting(std::string(300000, '[')), kDefault);
}

class LoadUserLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each test and each concurrent run its own directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("quillo-locale-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left over from an earlier run with the same process id and test name.
    std::filesystem::remove_all(dir_);
    // The loader reads zarn/settings.json under XDG_CONFIG_HOME, the path that settings() builds.
    std::filesystem::create_directories(dir_ / "zarn");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path settings() const { return dir_ / "zarn" / "settings.json"; }
  // Binary mode writes the bytes unchanged. The temporary stream flushes and closes at the end of
  // the statement, before the loader runs.
  void write(const std::string& text) const { std::ofstream(settings(), std::ios::binary) << text; }
  std::filesystem::path dir_;
};

constexpr const char* kEuroFile =
    R"({"locale": {"currency": "EUR", "date_format": "EU", "time_format": "H24", "measurement": "Metric"}})";

TEST_F(LoadUserLocale, ReadsTheSettingsFile) {
  write(kEuroFile);
  EXPECT_EQ(load_user_locale(), kEuro);
}

TEST_F(LoadUserLocale, MissingFileGivesDefault) {
  EXPECT_EQ(load_user_locale(), kDefault);
}

TEST_F(LoadUserLocale, NoPathGivesDefault) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(load_user_locale(), kDefault);
}

TEST_F(LoadUserLocale, FileOverOneMebibyteGivesDefault) {
  std::string text = kEuroFile;
  // kMaxSettingsBytes spaces inserted after the opening brace push the file past the limit by the
  // original length, while the JSON stays valid.
  text.insert(1, std::string(kMaxSettingsBytes, ' '));
  write(text);
  EXPECT_EQ(load_user_locale(), kDefault);
  // Padding that keeps it just within the limit is read.
  text = kEuroFile;
  // This padding brings the file to exactly kMaxSettingsBytes, which must still be accepted.
  text.insert(1, std::string(kMaxSettingsBytes - text.size(), ' '));
  write(text);
  EXPECT_EQ(load_user_locale(), kEuro);
}

TEST_F(LoadUserLocale, DirectoryOrFifoGivesDefaultWithoutBlocking) {
  // A directory at the settings path, then a FIFO with no writer, which could block a plain read
  // open; both must give the default without waiting.
  std::filesystem::create_directory(settings());
  EXPECT_EQ(load_user_locale(), kDefault);
  std::filesystem::remove(settings());
  ASSERT_EQ(::mkfifo(settings().c_str(), 0600), 0);
  EXPECT_EQ(load_user_locale(), kDefault);
}

}  // namespace
}  // namespace quillo
