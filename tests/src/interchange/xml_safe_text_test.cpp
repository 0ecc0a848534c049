/*
 * Checks that xml_safe_text leaves markup characters, tab, LF, CR and valid UTF-8 alone, and puts
 * U+FFFD in place of NUL, other control characters, U+FFFE, U+FFFF and each invalid byte.
 */
#include "interchange/package/xml_safe_text.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(XmlSafeText, ReplacesWhatXmlCannotCarry) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain <&> \"text\"", "plain <&> \"text\""},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {std::string("nul\0x", 5), "nul\uFFFDx"},
      {"\x01\x08\x0b\x0c\x1f", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\uFFFE\uFFFF", "\uFFFD\uFFFD"},
      {"é€😀", "é€😀"},
      {"bad\xff"
       "byte\xc3",
       "bad\uFFFDbyte\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_safe_text(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillo
