// The replay file reader's refusals: a damaged or hostile file gets a message
// a terminal can show as it is, however long or binary the token it quotes.
#include <gtest/gtest.h>

#include <string>

#include "platform/replay/replay_file.h"

namespace {

using platform::replay::Parse;
using platform::replay::Recording;

const std::string kHead = "zentrova-replay 1\n";

bool AllPrintable(const std::string& s) {
  for (char c : s)
    if (c < 0x20 || c >= 0x7F) return false;
  return true;
}

TEST(ReplayFileMessages, QuotedTokensAreEscapedAndCutShort) {
  const std::string junk = "\x1b[31m\a\xff\t";
  const std::string huge(1 << 20, 'A');
  const struct {
    const char* name;
    std::string text;
    const char* shown;  // how the token appears in the message
  } cases[] = {
      {"binary version", "zentrova-replay " + junk + "\n", "\\x1b[31m\\x07\\xff\\t"},
      {"binary kind", kHead + "0 1 0 " + junk + "\n", "\\x1b[31m\\x07\\xff\\t"},
      {"binary number", kHead + "0 1 " + junk + " clock\n", "\\x1b[31m\\x07\\xff\\t"},
      {"huge version", "zentrova-replay " + huge + "\n", "AAAA..."},
      {"huge kind", kHead + "0 1 0 " + huge + "\n", "AAAA..."},
      {"huge number", kHead + "0 1 0 keys " + huge + "\n", "AAAA..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recording recording;
    std::string error;
    ASSERT_FALSE(Parse(c.text, &recording, &error));
    EXPECT_TRUE(AllPrintable(error)) << error;
    EXPECT_LE(error.size(), 200u);
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
  }
}

// The fuzzer's first input: a clock field ending in a byte above ASCII.
TEST(ReplayFileMessages, AByteAboveAsciiInANumberIsEscaped) {
  Recording recording;
  std::string error;
  ASSERT_FALSE(Parse(kHead + "0 1 0\xb7\n1\xe0 6a-9", &recording, &error));
  EXPECT_EQ(error, "2: bad clock \"0\\xb7\"");
}

}  // namespace
