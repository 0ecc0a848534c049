/*
 * Checks the Unicode text helpers: trimming removes non-breaking and ideographic spaces, full case
 * mapping expands ß to SS and passes an invalid byte through, and ascii_upper changes only ASCII
 * letters.
 */
#include <gtest/gtest.h>

#include "model/unicode.h"

namespace quillo {
namespace {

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
