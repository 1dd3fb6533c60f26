/*
 * Tests the module runner and the real module table. The recording modules append each call to
 * gCalls, and gFailing picks one of them, by 1-based number, to fail its init. StartModules runs
 * the inits in order and stops at the first failure, reporting that module's 0-based index.
 * RunModules then runs the loop and the shutdowns in reverse, or, after a failed start, prints one
 * line, returns 1 and skips both the loop and the shutdowns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modules.h"
#include "frontend/main_window.h"
#include "runtime/runtime.h"

namespace {

// A table of recording modules; module `failing` (1-based, 0 for none)
// returns a failure from its init.
std::vector<std::string> gCalls;
int gFailing = 0;

template <int N>
Status RecordInit() {
  gCalls.push_back("init " + std::to_string(N));
  // Module 2 answers S_FALSE, a success that is not S_OK, so the tests can tell whether the last
  // status is the one returned.
  return N == gFailing ? E_OUTOFMEMORY : (N == 2 ? S_FALSE : S_OK);
}
template <int N>
void RecordShutdown() {
  gCalls.push_back("shutdown " + std::to_string(N));
}
void RecordLoop() { gCalls.push_back("loop"); }

const ModuleEntry kTable[] = {
    {"first", RecordInit<1>, RecordShutdown<1>},
    {"second", RecordInit<2>, RecordShutdown<2>},
    {"third", RecordInit<3>, RecordShutdown<3>},
    {"fourth", RecordInit<4>, RecordShutdown<4>},
};

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gFailing = 0;
  }
};

TEST_F(Modules, StartInOrderLoopThenStopInReverse) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunModules(kTable, 4, RecordLoop), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> expected = {"init 1",     "init 2",     "init 3",
                                             "init 4",     "loop",       "shutdown 4",
                                             "shutdown 3", "shutdown 2", "shutdown 1"};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(Modules, StartReturnsTheLastStatusOrTheFirstFailure) {
  int failed = -1;
  gFailing = 0;
  EXPECT_EQ(StartModules(kTable, 2, &failed), S_FALSE);  // module 2 answers S_FALSE
  // After a start that succeeds, `failed` is left untouched.
  EXPECT_EQ(failed, -1);
  gCalls.clear();
  gFailing = 3;
  EXPECT_EQ(StartModules(kTable, 4, &failed), E_OUTOFMEMORY);
  // Module 3 fails (gFailing is 1-based), while `failed` reports it by its 0-based index, 2.
  // Module 4 is never initialised.
  EXPECT_EQ(failed, 2);
  const std::vector<std::string> expected = {"init 1", "init 2", "init 3"};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(Modules, FailedStartUpNamesTheModuleAndRunsNoShutdown) {
  gFailing = 3;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunModules(kTable, 4, RecordLoop), 1);
  std::string err = testing::internal::GetCapturedStderr();
  // The message names the module by its 1-based number and its table name, and gives the status in
  // hex.
  EXPECT_EQ(err, "zentrova: module 3 (third) failed to start: status 0x8007000E\n");
  const std::vector<std::string> expected = {"init 1", "init 2", "init 3"};
  EXPECT_EQ(gCalls, expected) << "no loop and no shutdown after a failure";
}

TEST(ModuleTable, SixteenModulesInDependenceOrder) {
  const char* names[kModuleCount] = {
      "runtime bootstrap", "main window",     "screen",          "Hall of Fame",
      "settings",          "player ship",     "starfield",       "game",
      "direction table",   "sprite banks",    "enemy shots",     "explosions",
      "actors",            "laser shots",     "sound and music", "empty"};
  for (int i = 0; i < kModuleCount; ++i) {
    EXPECT_STREQ(ModuleTable[i].name, names[i]);
    EXPECT_NE(ModuleTable[i].init, nullptr);
    EXPECT_NE(ModuleTable[i].shutdown, nullptr);
  }
  EXPECT_EQ(ModuleTable[0].init, &BootstrapInit);
  EXPECT_EQ(ModuleTable[0].shutdown, &BootstrapShutdown);
  EXPECT_EQ(ModuleTable[1].init, &MainWindowInit);
  EXPECT_EQ(ModuleTable[1].shutdown, &MainWindowShutdown);
  // Index 15 is the "empty" module.
  EXPECT_EQ(ModuleTable[15].init(), S_OK);  // the empty module never fails
}

}  // namespace
