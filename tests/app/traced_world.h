// The started program with its --trace going to a file of the test's own,
// read back with Trace() and removed after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/trace.h"
#include "gameplay/world_fixture.h"
#include "support/trace_reader.h"

class TracedWorldTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    tracePath_ = TempTracePath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string error;
    ASSERT_TRUE(TraceOpen(tracePath_, &error)) << error;
  }
  void TearDown() override {
    TraceClose();
    std::filesystem::remove(tracePath_);
    WorldTest::TearDown();
  }
  // The frames traced so far (the trace ends here).
  std::vector<TraceLine> Trace() {
    TraceClose();
    return ReadTrace(tracePath_);
  }

 private:
  std::string tracePath_;
};
