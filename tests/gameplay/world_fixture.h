// Runs gameplay code inside the real program: every module started on the
// headless backend, as the entry routine starts them, and stopped again
// after the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/actor_pool.h"
#include "gameplay/enemy_kinds.h"

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Input, applied at once (the keyboard snapshot and mouse state included).
void SetKey(int32_t virtualKey, bool down);
void SetMouseButton(bool down);
void SetMousePosition(int32_t x, int32_t y);
void SetJoystick(bool plugged, uint32_t rawX, bool button);

// Schedules script lines (`+T COMMAND ARGS`, T relative to now).
void RunScriptFromNow(const std::string& lines);

// One frame-buffer pixel (frame coordinates) of the back buffer.
uint8_t BackPixel(int32_t x, int32_t y);
// Number of non-zero pixels in a frame rectangle of the back buffer.
int32_t InkIn(int32_t left, int32_t top, int32_t right, int32_t bottom);

// A plain kind for tests that spawn actors themselves.
extern const EnemyKind kTestKind;

// The live list, in order.
std::vector<Actor*> LiveActors();
