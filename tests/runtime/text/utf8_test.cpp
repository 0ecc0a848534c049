#include "runtime/text/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zarn::utf8 {
namespace {

TEST(Utf8, CountsAndOffsetsCharacters) {
  const std::string text = "aé€😀b";  // 1, 2, 3, 4 and 1 bytes
  EXPECT_TRUE(is_valid(text));
  EXPECT_EQ(char_count(text), 5u);
  EXPECT_EQ(byte_offset(text, 0), 0u);
  EXPECT_EQ(byte_offset(text, 3), 6u);
  EXPECT_EQ(byte_offset(text, 99), text.size());
  EXPECT_EQ(char_index(text, 4), 2u);  // inside the euro sign
  EXPECT_EQ(char_index(text, 6), 3u);
  EXPECT_EQ(substr(text, 1, 2), "é€");
  EXPECT_EQ(substr(text, 4, 10), "b");
}

TEST(Utf8, RejectsMalformedInput) {
  for (const char* bad :
       {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xE2\x82"}) {
    EXPECT_FALSE(is_valid(bad)) << bad;
  }
  std::string out;
  append(out, 0xD800);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
}

// Every byte string of up to four bytes drawn from bytes that open, continue or break
// characters: valid and truncated sequences, overlong forms, surrogates and stray continuations.
std::vector<std::string> awkward_texts() {
  const unsigned char bytes[] = {'a',  0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC,
                                 0xED, 0xA0, 0xF0, 0x9F, 0x98, 0xF4, 0x90, 0xFF};
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0, length = 0; length < 4; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (unsigned char b : bytes) texts.push_back(texts[i] + static_cast<char>(b));
    }
    from = to;
  }
  return texts;
}

// Stepping character by character is the definition the offsets must agree with: the editors'
// carets and the counts of formulas and limits see the same characters.
TEST(Utf8, OffsetsAgreeWithSteppingCharacterByCharacter) {
  for (const std::string& text : awkward_texts()) {
    const std::string shown = ::testing::PrintToString(text);
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size(); pos += decode_or_replacement(text, pos).length) {
      starts.push_back(pos);
    }
    ASSERT_EQ(char_count(text), starts.size()) << shown;
    EXPECT_EQ(is_valid(text), sanitize(text) == text) << shown;
    EXPECT_EQ(byte_offset(text, starts.size()), text.size()) << shown;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(byte_offset(text, i), starts[i]) << shown << " character " << i;
    }
    for (std::size_t offset = 0; offset <= text.size() + 1; ++offset) {
      std::size_t before = 0;  // characters that end at or before the offset
      std::size_t floor = 0;   // the last character start at or before it
      for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        if (end <= offset) ++before;
        if (starts[i] <= offset) floor = starts[i];
      }
      if (offset >= text.size()) floor = text.size();
      EXPECT_EQ(char_index(text, offset), before) << shown << " at " << offset;
      EXPECT_EQ(floor_boundary(text, offset), floor) << shown << " at " << offset;
    }
  }
}

TEST(Utf8, MalformedBytesDecodeAsOneReplacementEach) {
  const struct {
    std::string text;
    std::size_t pos;
    std::optional<char32_t> code;
    char32_t repaired;
    std::size_t length;
  } cases[] = {
      {"a", 0, U'a', U'a', 1},
      {"\xC3\xA9", 0, U'\u00E9', U'\u00E9', 2},
      {"\xF0\x9F\x98\x80", 0, U'\U0001F600', U'\U0001F600', 4},
      {"\xEF\xBF\xBD", 0, kReplacement, kReplacement, 3},  // a real U+FFFD keeps its length
      {"\xC3", 0, std::nullopt, kReplacement, 1},
      {"\xC0\xAF", 0, std::nullopt, kReplacement, 1},
      {"\xED\xA0\x80", 0, std::nullopt, kReplacement, 1},
      {"ab", 2, std::nullopt, kReplacement, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const auto decoded = decode(c.text, c.pos);
    EXPECT_EQ(decoded ? std::optional(decoded->code) : std::nullopt, c.code);
    const DecodedChar repaired = decode_or_replacement(c.text, c.pos);
    EXPECT_EQ(repaired.code, c.repaired);
    EXPECT_EQ(repaired.length, c.length);
  }
  // Each byte of a surrogate's encoding is malformed on its own.
  EXPECT_EQ(sanitize("a\xC3"
                     "b\xED\xA0\x80"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zarn::utf8
