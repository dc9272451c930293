/*
 * Checks read_option_number case by case. Each accepted text must give its value with no message.
 * Each refused text must give nothing and exactly one error that ends with its reason. Two further
 * checks cover a number too long for a double and an empty value.
 */
#include "driver/option_number.h"

#include <gtest/gtest.h>

#include <string>

#include "layers/report.h"

namespace kestrow {
namespace {

// At least 1 inclusive, at most 2147483647, digits only, with no "mm" suffix.
constexpr NumberRule kWhole{1.0, true, 2147483647.0, true, false};

TEST(OptionNumber, TakesPlainNumbersAndRefusesTheRestWithTheValueNamed) {
  struct Case {
    const char* text;
    NumberRule rule;
    double value;     // when taken
    const char* why;  // when refused: the end of the message
  };
  // "3." is taken as 3, while ".5" is refused. "-30" counts as negative because a number follows
  // the sign, but "-inf" does not. Under kWhole, "1e3" and "4mm" get the whole-number wording.
  const Case cases[] = {
      {"2", kLengthOrZero, 2.0, nullptr},
      {"0", kLengthOrZero, 0.0, nullptr},
      {"0.25", kLengthOrZero, 0.25, nullptr},
      {"007.50", kLengthOrZero, 7.5, nullptr},
      {"3.", kLengthOrZero, 3.0, nullptr},
      {"2mm", kLengthOrZero, 2.0, nullptr},
      {"10000", kLengthOrZero, 10000.0, nullptr},
      {"12", kWhole, 12.0, nullptr},
      {"2147483647", kWhole, 2147483647.0, nullptr},
      // Each of these was once read as some other number without a word.
      {"-30", kLengthOrZero, 0, "is negative"},
      {"-0.5", kPositiveLength, 0, "is negative"},
      {"0x10", kLengthOrZero, 0, "is not a decimal number"},
      {"nan", kLengthOrZero, 0, "is not a decimal number"},
      {"inf", kLengthOrZero, 0, "is not a decimal number"},
      {"-inf", kLengthOrZero, 0, "is not a decimal number"},
      {"1e3", kLengthOrZero, 0, "is not a decimal number"},
      {".5", kLengthOrZero, 0, "is not a decimal number"},
      {"+2", kLengthOrZero, 0, "is not a decimal number"},
      {"2in", kLengthOrZero, 0, "is not a decimal number"},
      {"2 ", kLengthOrZero, 0, "is not a decimal number"},
      {"3.7", kWhole, 0, "is not a whole number"},
      {"1e3", kWhole, 0, "is not a whole number"},
      {"4mm", kWhole, 0, "is not a whole number"},
      {"0", kWhole, 0, "must be at least 1"},
      {"0", kPositiveLength, 0, "must be more than 0 mm"},
      {"0.000", kPositiveLength, 0, "must be more than 0 mm"},
      {"10000.5", kLengthOrZero, 0, "is too large (at most 10000 mm)"},
      {"2147483648", kWhole, 0, "is too large (at most 2147483647)"},
      {"99999999999999999999", kWhole, 0, "is too large (at most 2147483647)"},
  };
  for (const Case& c : cases) {
    std::string messages;
    std::optional<double> value;
    {
      ReportCapture capture(messages);
      value = read_option_number(c.text, c.rule, "opt");
    }
    // A null reason marks a case whose value must be taken.
    if (c.why == nullptr) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(messages, "") << c.text;
    } else {
      EXPECT_FALSE(value) << c.text;
      EXPECT_EQ(messages,
                std::string("ERROR: Numeric parameter required for option '-opt': '") + c.text + "' " + c.why + ".\n");
    }
  }
  // A number too long for a double is too large, not infinite.
  std::string messages;
  ReportCapture capture(messages);
  // Four hundred nines overflow a double, so from_chars reports out of range and the number is
  // refused as too large.
  EXPECT_FALSE(read_option_number(std::string(400, '9'), kLengthOrZero, "opt"));
  EXPECT_NE(messages.find("is too large (at most 10000 mm)."), std::string::npos) << messages;
  messages.clear();
  // The option text is echoed as written, "=" included.
  EXPECT_FALSE(read_option_number("", kLengthOrZero, "opt="));
  EXPECT_EQ(messages, "ERROR: Numeric parameter required for option '-opt=': no number given.\n");
}

}  // namespace
}  // namespace kestrow
