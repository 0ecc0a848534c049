#include <gtest/gtest.h>

#include "model/unicode.h"
#include "model/utf8.h"

namespace quillo {
namespace {

TEST(Utf8, CountsAndOffsetsCharacters) {
  const std::string text = "aé€😀b";  // 1, 2, 3, 4 and 1 bytes
  EXPECT_TRUE(is_valid_utf8(text));
  EXPECT_EQ(utf8_char_count(text), 5u);
  EXPECT_EQ(utf8_byte_offset(text, 0), 0u);
  EXPECT_EQ(utf8_byte_offset(text, 3), 6u);
  EXPECT_EQ(utf8_byte_offset(text, 99), text.size());
  EXPECT_EQ(utf8_char_offset(text, 4), 2u);  // inside the euro sign
  EXPECT_EQ(utf8_char_offset(text, 6), 3u);
  EXPECT_EQ(utf8_substr(text, 1, 2), "é€");
  EXPECT_EQ(utf8_substr(text, 4, 10), "b");
}

TEST(Utf8, RejectsMalformedInput) {
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xE2\x82"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  std::string out;
  utf8_append(out, 0xD800);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
}

TEST(Unicode, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\u00A0\t 12.5 \u3000\n"), "12.5");
  EXPECT_EQ(trim_white_space("  "), "");
  EXPECT_EQ(trim_white_space("a b"), "a b");
}

TEST(Unicode, MapsCaseFully) {
  EXPECT_EQ(to_upper_full("straße é"), "STRASSE É");
  EXPECT_EQ(to_lower_full("ÀB\xFF"), "àb\xFF");
  EXPECT_EQ(ascii_upper("éa"), "éA");
}

}  // namespace
}  // namespace quillo
