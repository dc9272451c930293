#include "layers/output_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow {
namespace {

TEST(OutputFile, ACopyReceivesExactlyTheBytesWrittenWhileItIsSet) {
  std::string sink;
  std::string copy;
  OutputFile out(&sink);
  out.line("G04 before*");
  out.copy_to(&copy);
  out.put_int(-12);
  out.put(std::string(2 << 20, 'x'));  // larger than the buffer: written past it
  out.crlf();
  out.copy_to(nullptr);
  out.line("M02*");
  out.copy_to(&copy);
  ASSERT_TRUE(out.close());
  out.line("after the close*");  // the copy ends with the file
  out.flush();
  EXPECT_EQ(sink, "G04 before*\r\n-12" + std::string(2 << 20, 'x') + "\r\nM02*\r\nafter the close*\r\n");
  EXPECT_EQ(copy, "-12" + std::string(2 << 20, 'x') + "\r\n");
}

}  // namespace
}  // namespace kestrow
