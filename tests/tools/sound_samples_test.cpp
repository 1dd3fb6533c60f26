#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/resources.h"

namespace {

std::vector<uint8_t> Sample(uint16_t id) {
  for (size_t i = 0; i < kResourceCount; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    if (std::strcmp(e.type, "SNDX") == 0 && e.id == id) {
      return std::vector<uint8_t>(e.data, e.data + e.size);
    }
  }
  return {};
}

int Loudest(const std::vector<uint8_t>& s, size_t from, size_t to) {
  int m = 0;
  for (size_t i = from; i < to; ++i) m = std::max(m, std::abs(s[i] - 128));
  return m;
}

int ZeroCrossings(const std::vector<uint8_t>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 128) != (s[i] < 128);
  return n;
}

// Centre of mass of the spectrum of s[from, to), in hertz.
double SpectralCentroid(const std::vector<uint8_t>& s, size_t from, size_t to) {
  double weighted = 0, total = 0;
  for (double f = 50; f < 11000; f += 50) {
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
      double w = 2 * M_PI * f * double(i) / 22050;
      re += (s[i] - 128) * std::cos(w);
      im += (s[i] - 128) * std::sin(w);
    }
    double e = re * re + im * im;
    weighted += f * e;
    total += e;
  }
  return total > 0 ? weighted / total : 0;
}

TEST(SoundSamples, LengthsLevelsAndEdges) {
  struct Case {
    uint16_t id;
    size_t length;
  };
  for (Case c : {Case{1000, 15086}, Case{1001, 17280}}) {
    SCOPED_TRACE(c.id);
    std::vector<uint8_t> s = Sample(c.id);
    ASSERT_EQ(s.size(), c.length);
    auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_GT(*lo, 0) << "clipped";
    EXPECT_LT(*hi, 255) << "clipped";
    EXPECT_GT(Loudest(s, 0, s.size()), 80) << "too quiet";
    // A clean start: from silence, no jump in the first samples.
    EXPECT_EQ(s[0], 128);
    EXPECT_LE(Loudest(s, 0, 4), 6);
    // A fade to silence: the last 50 ms are near silent and end on 128.
    EXPECT_LE(Loudest(s, s.size() - 1102, s.size()), 4);
    EXPECT_EQ(s.back(), 128);
  }
}

TEST(SoundSamples, LaserSweepsDownward) {
  std::vector<uint8_t> s = Sample(1000);
  ASSERT_FALSE(s.empty());
  // The pitch falls fast: the spectrum's centre drops window by window.
  double early = SpectralCentroid(s, 441, 1323);
  double middle = SpectralCentroid(s, 3307, 4189);
  double late = SpectralCentroid(s, 8820, 9702);
  EXPECT_GT(early, 2 * middle);
  EXPECT_GT(middle, 1.5 * late);
  EXPECT_GT(late, 100);  // still a tone, not silence
  EXPECT_GT(Loudest(s, 8820, 9702), 5);
}

TEST(SoundSamples, ExplosionIsNoiseWithALongDecay) {
  std::vector<uint8_t> s = Sample(1001);
  ASSERT_FALSE(s.empty());
  int first = Loudest(s, 0, 2205);
  int half = Loudest(s, 11025, 13230);
  EXPECT_GT(first, 4 * half);
  EXPECT_GT(half, 5) << "the tail died too soon";
  // Noise: within the first 100 ms the crossings are many and irregular.
  EXPECT_GT(ZeroCrossings(s, 0, 2205), 60);
}

}  // namespace
