#include "layers/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "layers/report.h"

namespace kestrow {
namespace {

/// How a sequence of eight steps ends: at its end, at a step that cannot start, or at a step whose
/// finish says stop.
struct Ending {
  const char* what;
  size_t start_fails_at;  // kNever for none
  size_t finish_stops_at;
  size_t finished;  // what run_ordered() returns
};
constexpr size_t kNever = 100;
constexpr size_t kSteps = 8;

// The messages of every step, and the finishes, in step order whatever order the workers end in; a step
// after the end is never finished and its messages never shown; never more steps started and not yet
// worked than there are workers.
TEST(OrderedWork, ShowsEverythingAsIfTheStepsRanOneAfterTheOther) {
  const Ending endings[] = {
      {"all steps", kNever, kNever, kSteps},
      {"step 5 cannot start", 5, kNever, 5},
      {"step 2 stops the sequence", kNever, 2, 3},
      {"step 0 cannot start", 0, kNever, 0},
  };
  for (size_t workers : {1u, 3u, 8u}) {
    for (const Ending& e : endings) {
      SCOPED_TRACE(std::string(e.what) + ", workers " + std::to_string(workers));
      std::string shown;
      std::string expected;
      for (size_t i = 0; i < e.finished; ++i) {
        expected += "WARNING: step " + std::to_string(i) + " begins\nINFO: step " + std::to_string(i) +
                    " ends\nINFO: finish " + std::to_string(i) + "\n";
      }
      std::atomic<size_t> worked{0};
      std::atomic<bool> worked_past_start_failure{false};
      size_t next_start = 0;
      OrderedSteps steps;
      steps.count = kSteps;
      steps.start = [&](size_t i) {
        EXPECT_EQ(i, next_start++);
        EXPECT_LT(i - worked.load(), workers) << "too many steps waiting at step " << i;
        return i != e.start_fails_at;
      };
      steps.work = [&](size_t i) {
        if (i >= e.start_fails_at) worked_past_start_failure = true;
        report(Warning, "step %zu begins", i);
        // Early steps take longest, so later ones end first.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * (kSteps - i)));
        report(Info, "step %zu ends", i);
        ++worked;
      };
      steps.finish = [&](size_t i) {
        report(Info, "finish %zu", i);
        return i != e.finish_stops_at;
      };
      ReportCapture capture(shown);
      size_t finished = run_ordered(steps, workers);
      EXPECT_EQ(finished, e.finished);
      EXPECT_EQ(shown, expected);
      EXPECT_FALSE(worked_past_start_failure);
    }
  }
}

// Steps that run steps of their own on further threads: the inner steps' messages land within their outer
// step's, in order, whichever thread ends first.
TEST(OrderedWork, NestedStepsShowTheirMessagesWithinTheirOuterStep) {
  std::string shown;
  std::string expected;
  for (size_t i = 0; i < 3; ++i) {
    expected += "INFO: outer " + std::to_string(i) + "\n";
    for (size_t k = 0; k < 3; ++k) expected += "INFO: inner " + std::to_string(i) + "." + std::to_string(k) + "\n";
    expected += "INFO: outer " + std::to_string(i) + " done\n";
  }
  OrderedSteps outer;
  outer.count = 3;
  outer.start = [](size_t) { return true; };
  outer.work = [](size_t i) {
    report(Info, "outer %zu", i);
    OrderedSteps inner;
    inner.count = 3;
    inner.start = [](size_t) { return true; };
    inner.work = [i](size_t k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3 * (3 - k) + 3 * (3 - i)));
      report(Info, "inner %zu.%zu", i, k);
    };
    inner.finish = [](size_t) { return true; };
    run_ordered(inner, 3);
    report(Info, "outer %zu done", i);
  };
  outer.finish = [](size_t) { return true; };
  ReportCapture capture(shown);
  EXPECT_EQ(run_ordered(outer, 3), 3u);
  EXPECT_EQ(shown, expected);
}

// A step's work counts the errors it holds as reported, and the end of the run it tells ("Processing
// aborted") keeps its place among its messages.
TEST(OrderedWork, AStepSeesItsOwnErrorsAndItsAbortKeepsItsPlace) {
  std::atomic<int> own_errors_seen{0};
  OrderedSteps steps;
  steps.count = 3;
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (3 - i)));
    const size_t before = errors_reported();
    report(Error, "step %zu", i);
    if (errors_reported() == before + 1) ++own_errors_seen;
    if (i == 1) report_processing_aborted();
    report(Warning, "after %zu", i);
  };
  steps.finish = [](size_t) { return true; };
  testing::internal::CaptureStderr();
  run_ordered(steps, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: step 0\nWARNING: after 0\nERROR: step 1\nProcessing aborted\nWARNING: after 1\nERROR: step 2\n"
            "WARNING: after 2\n");
  EXPECT_EQ(own_errors_seen.load(), 3);
}

// A fatal message held by a worker ends the process in its place: after the messages of the steps before,
// before those of the steps after.
TEST(OrderedWorkDeathTest, AHeldFatalMessageEndsTheRunInItsPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  OrderedSteps steps;
  steps.count = 4;
  steps.start = [](size_t) { return true; };
  steps.work = [](size_t i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * (4 - i)));
    report(Warning, "step %zu", i);
    if (i == 1) report(Fatal, "step 1 failed");
  };
  steps.finish = [](size_t) { return true; };
  EXPECT_EXIT(run_ordered(steps, 3), testing::ExitedWithCode(1),
              "^WARNING: step 0\nWARNING: step 1\nERROR: step 1 failed\nProgram aborted\n$");
}

}  // namespace
}  // namespace kestrow
