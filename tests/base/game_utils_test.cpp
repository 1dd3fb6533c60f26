/*
 * Tests game utilities that run without a platform: the 16-bit random sequence, number and text
 * conversions, loading game strings by id, DuplicateText over a counting allocator, and the
 * millisecond-to-tick conversion. Counted strings keep their length in element 0, with the
 * characters after it. The Counted helper turns them back into std::string for comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fake_malloc.h"
#include "base/game_utils.h"
#include "runtime/runtime.h"

namespace {

// Element 0 is the length and the characters start at element 1. For example, {4,'H','A','L','L'}
// reads back as "HALL".
std::string Counted(const CountedString* c) {
  return std::string(reinterpret_cast<const char*>(c + 1), c[0]);
}

// After a reset the sequence repeats from 32709. Over 100000 draws, every value stays within
// 0..65535 and the high bit turns up at least once.
TEST(Random16, StartsWithTheKnownSequenceAndStaysIn16Bits) {
  ResetRandom16();
  const int32_t first[] = {32709, 57819, 13997, 47303, 59404};
  for (int32_t expected : first) EXPECT_EQ(Random16(), expected);
  int32_t highest = 0;
  bool sawHighBit = false;
  for (int i = 0; i < 100000; ++i) {
    int32_t v = Random16();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 65535);
    highest = std::max(highest, v);
    sawHighBit |= (v & 0x8000) != 0;
  }
  EXPECT_TRUE(sawHighBit);  // callers read it as a signed 16-bit number
  ResetRandom16();
  EXPECT_EQ(Random16(), 32709);
}

TEST(NumberConversions, DigitsMostSignificantFirst) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {9999999, "9999999"}, {2147483647, "2147483647"}};
  for (const Case& c : cases) {
    CountedString counted[256];
    // Both buffers are pre-filled with junk, so a missing length or terminator shows up as extra
    // characters.
    std::memset(counted, 0xCC, sizeof counted);
    NumberToCounted(c.value, counted);
    EXPECT_EQ(Counted(counted), c.text);
    char text[256];
    std::memset(text, 'x', sizeof text);
    NumberToText(c.value, text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(TextConversions, CountedAndZeroTerminatedForms) {
  CountedString counted[256];
  TextToCounted("HALL", counted);
  EXPECT_EQ(counted[0], 4);
  EXPECT_EQ(Counted(counted), "HALL");

  char text[256];
  std::memset(text, 'x', sizeof text);
  CountedToText(counted, text);
  EXPECT_STREQ(text, "HALL");

  CountedString copy[256];
  std::memset(copy, 0xCC, sizeof copy);
  CopyCounted(counted, copy);
  EXPECT_EQ(Counted(copy), "HALL");
  // The length byte and four characters fill elements 0 to 4, so element 5 must keep its 0xCC
  // fill.
  EXPECT_EQ(copy[5], 0xCC);  // nothing beyond the characters

  CopyText("ABC", text);
  AppendText(text, "DEF");
  EXPECT_STREQ(text, "ABCDEF");

  // A text too long for the length byte keeps its first 255 characters.
  std::string longText(300, 'Q');
  // A 300-character text is cut to 255, the most the length byte can hold.
  TextToCounted(longText.c_str(), counted);
  EXPECT_EQ(counted[0], 255);

  TextToCounted("", counted);
  CountedToText(counted, text);
  EXPECT_STREQ(text, "");
}

// The full string 12 has 35 characters. A buffer of size n gets at most n - 2 characters plus a
// terminator: 32 gives 30 characters and 3 gives 1, while 2 and 1 give empty. buffer[size] is
// checked to stay 'x'.
TEST(LoadGameString, TruncatesToTwoLessThanTheBuffer) {
  char buffer[64];
  LoadGameString(12, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, ">>> PREPARE FOR HYPERSPACE JUMP <<<");

  struct Case {
    int32_t size;
    const char* text;
  } cases[] = {{32, ">>> PREPARE FOR HYPERSPACE JUM"},  // 30 of its 35 characters
               {3, ">"},
               {2, ""},
               {1, ""}};
  for (const Case& c : cases) {
    std::memset(buffer, 'x', sizeof buffer);
    LoadGameString(12, buffer, c.size);
    EXPECT_STREQ(buffer, c.text) << "size " << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << "wrote beyond a buffer of " << c.size;
  }

  // Exactly fitting and trailing spaces survive.
  LoadGameString(13, buffer, 19);
  EXPECT_STREQ(buffer, "PREPARE FOR WAVE ");

  // No such string: empty.
  std::memset(buffer, 'x', sizeof buffer);
  // An unknown id and an id above 16 bits both produce an empty string.
  LoadGameString(5, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  LoadGameString(0x10000, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(LoadCountedString, LengthAndText) {
  CountedString counted[256];
  // The call returns the length, 22, and also writes it into element 0. An unknown id returns 0
  // and sets a zero length.
  EXPECT_EQ(LoadCountedString(18, counted), 22);
  EXPECT_EQ(Counted(counted), "Shareware\\Zentrova\\1.2");
  EXPECT_EQ(LoadCountedString(99, counted), 0);
  EXPECT_EQ(counted[0], 0);
}

// TearDown expects no live blocks, so each test must give back everything it took.
class WithFakeMalloc : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gMalloc;
    gMalloc = &fake_;
  }
  void TearDown() override {
    gMalloc = saved_;
    EXPECT_EQ(fake_.live, 0) << "blocks left allocated";
  }
  test::FakeMalloc fake_;

 private:
  IMalloc* saved_ = nullptr;
};

// A successful copy takes one block, which GameFree returns. When allocation fails, null is passed
// back to the caller.
TEST_F(WithFakeMalloc, DuplicateTextCopiesOrPassesTheNullOn) {
  char* copy = DuplicateText("NEW GAME");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "NEW GAME");
  EXPECT_EQ(fake_.live, 1);
  GameFree(copy);
  fake_.fail = true;
  EXPECT_EQ(DuplicateText("NEW GAME"), nullptr);
}

}  // namespace

namespace {

// Ticks are ms * 16 in 32 bits, divided by 1000. 62 ms gives 992 / 1000 = 0 and 63 ms gives 1.
// 268435456 * 16 is 2^32, which wraps to 0. 0xFFFFFFFF * 16 wraps to 4294967280, giving 4294967.
TEST(GameTicks, SixteenthsOfASecondWithTheWrap) {
  struct Case {
    uint32_t ms, ticks;
  } cases[] = {{0, 0},
               {62, 0},
               {63, 1},
               {1000, 16},
               {450000, 7200},
               {268435455, 4294967},  // the last millisecond before the product wraps
               {268435456, 0},
               {268435456 + 1000, 16},
               {0xFFFFFFFF, 4294967}};
  for (const Case& c : cases) EXPECT_EQ(TicksFromMilliseconds(c.ms), c.ticks) << c.ms;
}

}  // namespace
