/*
 * Test helpers for the program's trace output. ReadTrace parses one fixed-layout JSON object per
 * line into TraceLine records, and TempTracePath builds a per-process file name under the system
 * temporary folder for a trace to be written to.
 */
#include "support/trace_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    TraceLine t;
    long long frame = 0;
    // The keys must appear in exactly this order with no spaces; the frame is read through a long
    // long because that is what %lld fills.
    int n = std::sscanf(text.c_str(),
                        "{\"frame\":%lld,\"ms\":%u,\"wave\":%d,\"score\":%d,\"lives\":%d,"
                        "\"shipX\":%d,\"gun\":%d,\"actors\":%d,\"enemyShots\":%d,\"lasers\":%d,"
                        "\"explosions\":%d}",
                        &frame, &t.ms, &t.wave, &t.score, &t.lives, &t.shipX, &t.gun, &t.actors,
                        &t.enemyShots, &t.lasers, &t.explosions);
    // A bad line adds a non-fatal failure but is still kept, with every field after the first
    // mismatch left at zero.
    EXPECT_EQ(n, 11) << "trace line: " << text;
    t.frame = frame;
    lines.push_back(t);
  }
  return lines;
}

std::string TempTracePath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "zentrova-trace-tests";
  std::filesystem::create_directories(dir);
  std::string file = name;
  for (char& c : file)
    if (c == '/') c = '_';
  // Slashes in name become underscores so a parameterised test name stays one file name; the
  // process id keeps parallel runs apart.
  return (dir / (file + "-" + std::to_string(::getpid()) + ".jsonl")).string();
}
