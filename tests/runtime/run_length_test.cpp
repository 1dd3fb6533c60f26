/*
 * Tests DecodeRunLength and EncodeRunLength. The packed form, as the cases show, is a series of
 * packets. A header below 0x80 is followed by header+1 literal bytes. A header of 0x80 or more is
 * followed by one byte that is repeated header−0x7F times. Each packet therefore gives 1 to 128
 * output bytes. The decoder only counts its output when given no buffer, and the encoder is
 * checked by round trips on fixed and random inputs.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/resources.h"

namespace {

// Decodes twice. The first pass has a null output and only counts. The second writes into a buffer
// 8 bytes longer, filled with 0xEE, so any write past the counted size changes a guard byte.
// counted starts nonzero and written starts at 0, so a decoder that only added to the count would
// make them disagree.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& in) {
  size_t counted = 12345;
  DecodeRunLength(in.data(), in.size(), nullptr, &counted);
  std::vector<uint8_t> out(counted + 8, 0xEE);  // guard bytes catch overruns
  size_t written = 0;
  DecodeRunLength(in.data(), in.size(), out.data(), &written);
  EXPECT_EQ(written, counted) << "counting and writing disagree";
  for (size_t i = counted; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past " << i;
  out.resize(counted);
  return out;
}

TEST(RunLength, DecodesLiteralAndRepeatPackets) {
  struct Case {
    const char* name;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> expanded;
  };
  std::vector<uint8_t> literal128(128);
  for (int i = 0; i < 128; ++i) literal128[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> literalPacked = {0x7F};
  literalPacked.insert(literalPacked.end(), literal128.begin(), literal128.end());

  // In the first case, 0x02 gives 3 literal bytes and 0x81 gives 0x5A twice. 0x05 asks for 6
  // literal bytes but only 2 remain. A final 0x85 with no value byte after it adds nothing.
  const Case cases[] = {
      {"literal then repeat", {0x02, 0x41, 0x42, 0x43, 0x81, 0x5A},
       {0x41, 0x42, 0x43, 0x5A, 0x5A}},
      {"longest repeat", {0xFF, 0x00}, std::vector<uint8_t>(128, 0)},
      {"longest literal", literalPacked, literal128},
      {"single repeat", {0x80, 0x09}, {0x09}},
      {"empty input", {}, {}},
      // Packets cut short by the end of the input stop there.
      {"literal cut short", {0x05, 0x01, 0x02}, {0x01, 0x02}},
      {"repeat without its byte", {0x01, 0x07, 0x08, 0x85}, {0x07, 0x08}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.packed), c.expanded);
  }
}

TEST(RunLength, NullOutputsAreAllowed) {
  const uint8_t in[] = {0x81, 0x33};
  uint8_t out[2] = {};
  // With a null size pointer the decoder still writes its output: 0x81 expands 0x33 into two
  // bytes.
  DecodeRunLength(in, sizeof in, out, nullptr);
  EXPECT_EQ(out[0], 0x33);
  EXPECT_EQ(out[1], 0x33);
}

TEST(RunLength, EncoderRoundTripsAndStaysWithinPacketLimits) {
  // The fixed seed gives the same random inputs on every run.
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {5}, {5, 5}, {1, 2}, std::vector<uint8_t>(1000, 0), std::vector<uint8_t>(129, 3)};
  // Sprite-like data: long runs of background broken by short detail.
  for (int n = 0; n < 50; ++n) {
    std::vector<uint8_t> v;
    size_t length = rng() % 700;
    while (v.size() < length) {
      // About one value in four is random and the rest are zero. About one run in three has 0 to
      // 299 bytes, and the others have a single byte.
      uint8_t value = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 256 : 0);
      size_t run = rng() % 3 == 0 ? rng() % 300 : 1;
      v.insert(v.end(), run, value);
    }
    inputs.push_back(v);
  }
  for (const auto& input : inputs) {
    std::vector<uint8_t> packed = EncodeRunLength(input.data(), input.size());
    ASSERT_EQ(Decode(packed), input) << "length " << input.size();
  }
  // Runs compress: 1000 equal bytes fit in 8 repeat packets.
  std::vector<uint8_t> zeros(1000, 0);
  // 1000 = 7 × 128 + 104, so the output is eight two-byte repeat packets, 16 bytes in all.
  EXPECT_EQ(EncodeRunLength(zeros.data(), zeros.size()).size(), 16u);
}

}  // namespace
