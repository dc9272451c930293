/*
 * Checks exact inch-to-millimetre conversion, canonical spelling and the rejection of anything
 * that is not a plain decimal.
 */
#include "layers/exact_decimal.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(ExactDecimal, InchesBecomeMillimetresWithoutRounding) {
  const std::pair<std::string, std::string> cases[] = {
      {"0.0100", "0.254"}, {"1", "25.4"},           {"-0.05", "-1.27"}, {".5", "12.7"},
      {"+2.", "50.8"},     {"0.00001", "0.000254"}, {"-0", "0"},        {"123456.789012", "3135802.4409048"},
  };
  for (const auto& [inch, mm] : cases) EXPECT_EQ(inch_as_mm(inch), mm) << inch;
  // "1234567890123" has 13 digits and so is refused.
  for (const char* wrong : {"", "-", ".", "1.2.3", "1e3", "0x10", "1234567890123", "$1"}) {
    EXPECT_FALSE(inch_as_mm(wrong)) << wrong;
  }
}

TEST(ExactDecimal, EqualValuesAreSpelledOneWay) {
  const std::pair<std::string, std::string> cases[] = {
      {"0.500", "0.5"}, {"00.5", "0.5"}, {".5", "0.5"}, {"3.000", "3"}, {"-0.000", "0"}, {"+1.20", "1.2"},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(plain_decimal(text), plain) << text;
}

}  // namespace
}  // namespace kestrow
