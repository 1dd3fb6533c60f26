/*
 * Checks square-wave rendering and the note table. RenderSquareWave writes exactly the requested
 * count of samples, alternating a high level of 160 and a low level of 96 with the high half
 * first. The period is 22050 divided by the frequency, and the high half is half of that, both
 * rounded down. A frequency of zero writes nothing. NoteTable entries divided by kNoteDivisor give
 * hertz, and RenderNote draws a wave with the matching period for each note.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sound_effects.h"

namespace {

TEST(SquareWave, BeepLengthAtG5HasWholePeriodsAndACutLastOne) {
  // Eight extra 0xAA bytes sit past the 5512 samples, so a write beyond the count shows up in the
  // last loop.
  std::vector<uint8_t> buffer(5512 + 8, 0xAA);
  RenderSquareWave(buffer.data(), 5512, 783);
  // 22050 / 783 = 28 samples: 14 high, 14 low; 196 whole periods.
  for (int p = 0; p < 196; ++p) {
    for (int k = 0; k < 28; ++k) {
      ASSERT_EQ(buffer[28 * p + k], k < 14 ? 160 : 96) << "period " << p << " sample " << k;
    }
  }
  // The last 24 samples: 14 high, 10 low.
  for (int k = 0; k < 24; ++k) EXPECT_EQ(buffer[196 * 28 + k], k < 14 ? 160 : 96) << k;
  for (int k = 5512; k < 5520; ++k) EXPECT_EQ(buffer[k], 0xAA) << "wrote past the count";
}

// The count is 5, less than the 14-sample high half at 783 Hz, so every written sample is 160 and
// the wave never reaches its low half.
TEST(SquareWave, ShortBufferGetsOnlyPartOfTheHighHalf) {
  std::vector<uint8_t> buffer(10, 0xAA);
  RenderSquareWave(buffer.data(), 5, 783);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(buffer[k], 160);
  EXPECT_EQ(buffer[5], 0xAA);
}

// With frequency zero nothing is written, not even silence, so every byte keeps its 0xAA fill.
TEST(SquareWave, FrequencyZeroLeavesTheBufferAlone) {
  std::vector<uint8_t> buffer(64, 0xAA);
  RenderSquareWave(buffer.data(), 64, 0);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xAA);
}

// Each case has period = 22050 / hertz and half = period / 2, both rounded down. For example, note
// 69 is 440 Hz, which gives 50 samples with 25 of them high.
TEST(NoteTable, PlayedNotesHaveTheirFrequenciesAndPeriods) {
  struct Case {
    int note, hertz, period, half;
  };
  const Case cases[] = {
      {33, 54, 408, 204},  {35, 61, 361, 180},  {38, 73, 302, 151},  {41, 87, 253, 126},
      {43, 97, 227, 113},  {50, 146, 151, 75},  {53, 174, 126, 63},  {55, 195, 113, 56},
      {57, 219, 100, 50},  {60, 261, 84, 42},   {62, 293, 75, 37},   {65, 349, 63, 31},
      {67, 391, 56, 28},   {69, 440, 50, 25},   {70, 466, 47, 23},   {71, 493, 44, 22},
      {72, 523, 42, 21},   {74, 587, 37, 18},   {76, 659, 33, 16},   {77, 698, 31, 15},
      {79, 783, 28, 14},   {81, 880, 25, 12},   {82, 932, 23, 11},   {83, 987, 22, 11},
      {84, 1046, 21, 10},  {96, 2093, 10, 5},
  };
  for (const Case& c : cases) {
    uint32_t hertz = NoteTable[c.note] / kNoteDivisor;
    EXPECT_EQ(hertz, uint32_t(c.hertz)) << "note " << c.note;
    // The rendered wave has the listed period and high half.
    std::vector<uint8_t> wave(c.period * 2);
    RenderNote(wave.data(), wave.size(), c.note);
    int high = 0;
    while (high < c.period && wave[high] == 160) ++high;
    EXPECT_EQ(high, c.half) << "note " << c.note;
    EXPECT_EQ(wave[c.period - 1], 96) << "note " << c.note;
    EXPECT_EQ(wave[c.period], 160) << "note " << c.note;
  }
}

// Entry 0 is zero, and every later entry is strictly larger than the one before it. Each entry
// lies within one hertz of 440 * 2^((n - 69) / 12).
TEST(NoteTable, EveryEntryFollowsTheSemitoneRuleWithinAHertz) {
  EXPECT_EQ(NoteTable[0], 0u);
  for (int n = 1; n < 128; ++n) {
    double exact = 440.0 * std::pow(2.0, (n - 69) / 12.0);
    double hertz = double(NoteTable[n]) / kNoteDivisor;
    EXPECT_LT(std::fabs(hertz - exact), 1.0) << "note " << n;
    EXPECT_GT(NoteTable[n], NoteTable[n - 1]) << "note " << n;
  }
  // The A below middle C and its octaves below come out a hertz low.
  EXPECT_EQ(NoteTable[45] / kNoteDivisor, 109u);
}

}  // namespace
