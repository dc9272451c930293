/*
 * Checks that a ReportCapture records each message with its severity prefix, and that a nested
 * capture hands reporting back to the outer one when it ends.
 */
#include "layers/report.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow {
namespace {

TEST(ReportCapture, PrefixesEachMessageAndHandsBackToTheOuterCaptureWhenItEnds) {
  std::string outer;
  ReportCapture outer_capture(outer);
  report(Info, "board %d x %d", 3, 2);
  {
    std::string inner;
    ReportCapture inner_capture(inner);
    report(Warning, "tab at %.2f mm", 12.5);
    report(Error, "%s", std::string(600, 'x').c_str());  // longer than the reporter's first buffer
    EXPECT_EQ(inner, "WARNING: tab at 12.50 mm\nERROR: " + std::string(600, 'x') + "\n");
  }
  report(Info, "after");
  // Neither inner message reached the outer text.
  EXPECT_EQ(outer, "INFO: board 3 x 2\nINFO: after\n");
}

}  // namespace
}  // namespace kestrow
