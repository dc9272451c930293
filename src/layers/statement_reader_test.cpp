#include "layers/statement_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrow {
namespace {

std::vector<std::string> split(std::string_view data) {
  StatementReader reader{data};
  std::vector<std::string> out;
  while (auto s = read_statement(reader)) out.emplace_back(*s);
  return out;
}

TEST(StatementReader, SplitsLikeTheCharacterReader) {
  struct Case {
    std::string input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"%FSLAX36Y36*%\r\n%MOMM*%\r\n", {"%FSLAX36Y36*%", "%MOMM*%"}},
      {"G01*X1000Y2000D01*", {"G01*", "X1000Y2000D01*"}},
      {"%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%\nD10*", {"%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%", "D10*"}},
      // A macro whose last line ends before its '%' still closes there, so the next statement stays its own.
      {"%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\n%ADD10C,0.0080*%",
       {"%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%", "%ADD10C,0.0080*%"}},
      {"%AMX*\n1* \r\n%D10*", {"%AMX*\n1* \r\n%", "D10*"}},
      {"%AMX*\n1\\*\n%D10*%", {"%AMX*\n1\\*\n%D10*%"}},  // an escaped '*' does not close
      {"X1\\*Y2*", {"X1\\*Y2*"}},
      {"D10*\nM02", {"D10*", "M02"}},
      {"M02*\r\n  \t\r\n", {"M02*"}},
      {std::string("D10*\n\0X1*", 9), {"D10*"}},
      {"", {}},
      {" \n\t ", {}},
      {"*", {}},  // a lone '*' between statements is skipped
      {"D10*\n*\nX1Y1D01*", {"D10*", "X1Y1D01*"}},
      {"**D*", {"D*"}},        // after the lone ones, 'D*' is too short to end: it runs to the end of the input
      {"%*%X*%", {"%*%X*%"}},  // an extended command needs three characters before its '%'
      {std::string("X1\0abc*D2*", 10), {"X1", "D2*"}},  // a NUL inside a statement cuts its text there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(StatementReader, BodyStatements) {
  for (const char* s : {"D10*", "X0Y0D02*", "G36*", "%SRX2Y3I20.0J10.0*%", "Y5D01*"}) {
    EXPECT_TRUE(is_body_statement(s)) << s;
  }
  for (const char* s : {"G37*", "G01X0Y0D01*", "%SR*%", "%ADD10C,0.5*%", "M02*", "D", "X", "DX*", ""}) {
    EXPECT_FALSE(is_body_statement(s)) << s;
  }
}

}  // namespace
}  // namespace kestrow
