// Reads a --trace file back for tests (in-process and end-to-end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TraceLine {
  int64_t frame = 0;
  uint32_t ms = 0;
  int32_t wave = 0, score = 0, lives = 0, shipX = 0, gun = 0;
  int32_t actors = 0, enemyShots = 0, lasers = 0, explosions = 0;
};

// Every line of the file; a line that does not parse fails the calling test.
std::vector<TraceLine> ReadTrace(const std::string& path);

// A fresh path in the test's temporary folder.
std::string TempTracePath(const std::string& name);
