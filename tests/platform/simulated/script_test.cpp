// The event script: times, commands, key names and the errors it reports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/port/files.h"
#include "platform/port/printable.h"
#include "platform/simulated/script.h"
#include "support/e2e.h"

namespace hl = platform::simulated;
using hl::ScriptOp;

namespace {

// Comment and blank lines give no event. "+N" adds to the previous event's time, so 200 is
// followed by 201 and 202. A bare "mouse down" means button 1, and "right" means 2. "key up 7"
// names the digit key '7'.
TEST(ScriptTest, EveryCommandParses) {
  const char* text =
      "# a run\n"
      "0 key down SPACE\n"
      "+16 key up space   # names in any case\n"
      "100 key down 188\n"
      "+0 key down F12\n"
      "+0 key up 7\n"
      "200 mouse move -5 300\n"
      "+1 mouse down\n"
      "+1 mouse up right\n"
      "300 joy plug\n"
      "+1 joy x 65535\n"
      "+1 joy button 3 down\n"
      "+1 joy button 3 up\n"
      "+1 joy unplug\n"
      "\n"
      "400 deactivate\n"
      "+1 activate\n"
      "500 shot frames/a.png\n"
      "600 dialog click 1006\n"
      "+0 dialog check 1011 0\n"
      "+0 dialog select 1041 2\n"
      "+0 dialog answer yes\n"
      "700 close\n";
  std::vector<hl::ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(hl::ParseScript(text, &ev, &error)) << error;
  struct Want {
    uint32_t time;
    ScriptOp op;
    int32_t a, b;
  };
  // a and b hold the command's numbers: key code, mouse x and y, button, joystick value, or dialog
  // control and value. An answer is stored as its platform constant.
  const Want want[] = {
      {0, ScriptOp::KeyDown, 32, 0},        {16, ScriptOp::KeyUp, 32, 0},
      {100, ScriptOp::KeyDown, 188, 0},     {100, ScriptOp::KeyDown, 123, 0},
      {100, ScriptOp::KeyUp, '7', 0},       {200, ScriptOp::MouseMove, -5, 300},
      {201, ScriptOp::MouseDown, 1, 0},     {202, ScriptOp::MouseUp, 2, 0},
      {300, ScriptOp::JoyPlug, 0, 0},       {301, ScriptOp::JoyX, 65535, 0},
      {302, ScriptOp::JoyButtonDown, 3, 0}, {303, ScriptOp::JoyButtonUp, 3, 0},
      {304, ScriptOp::JoyUnplug, 0, 0},     {400, ScriptOp::Deactivate, 0, 0},
      {401, ScriptOp::Activate, 0, 0},      {500, ScriptOp::Shot, 0, 0},
      {600, ScriptOp::DialogClick, 1006, 0}, {600, ScriptOp::DialogCheck, 1011, 0},
      {600, ScriptOp::DialogSelect, 1041, 2}, {600, ScriptOp::DialogAnswer, platform::kAnswerYes, 0},
      {700, ScriptOp::Close, 0, 0},
  };
  ASSERT_EQ(ev.size(), std::size(want));
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].time, want[i].time) << i;
    EXPECT_EQ(ev[i].op, want[i].op) << i;
    EXPECT_EQ(ev[i].a, want[i].a) << i;
    EXPECT_EQ(ev[i].b, want[i].b) << i;
  }
  EXPECT_EQ(ev[15].text, "frames/a.png");
  EXPECT_EQ(ev[15].line, 18);
}

TEST(ScriptTest, KeyNames) {
  struct Case {
    const char* name;
    int32_t code;
  };
  const Case cases[] = {
      {"SPACE", 32}, {"ESC", 27},    {"RETURN", 13}, {"BACK", 8},    {"TAB", 9},
      {"SHIFT", 16}, {"CONTROL", 17}, {"MENU", 18},  {"LEFT", 37},   {"RIGHT", 39},
      {"UP", 38},    {"DOWN", 40},   {"PRIOR", 33},  {"NEXT", 34},   {"DELETE", 46},
      {"A", 65},     {"z", 90},      {"0", 48},      {"9", 57},      {"F1", 112},
      {"F12", 123},  {"10", 10},     {"255", 255},   {"F13", -1},    {"F0", -1},
      {"F01", -1},   {"256", -1},    {"0x41", -1},   {"-1", -1},     {"ENTER", -1},
      {"", -1},      {"AB", -1},
  };
  // Names match in any case, so "z" gives 90. Single digits name the digit keys 48 and 57, while
  // longer decimals from 10 to 255 are codes as written. Only F1 to F12 without a leading zero are
  // accepted. Hex, negative, empty, two-letter, 256 and unknown names give -1.
  for (const Case& c : cases) EXPECT_EQ(hl::KeyCodeFromName(c.name), c.code) << c.name;
}

TEST(ScriptTest, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 jump\n", "script:1: unknown command 'jump'"},
      {"# c\n\n5 key down NOPE\n", "script:3: bad key name 'NOPE'"},
      {"0 key press A\n", "script:1: unknown command 'key press'"},
      {"x key down A\n", "script:1: bad time 'x'"},
      {"-5 close\n", "script:1: bad time '-5'"},
      {"+-5 close\n", "script:1: bad time '+-5'"},
      {"10 close\n5 close\n", "script:2: time 5 is before the previous line's 10"},
      {"0 mouse move 1\n", "script:1: usage: T mouse move X Y"},
      {"0 mouse move 1 y\n", "script:1: bad number 'y' (-32768..32767)"},
      {"0 mouse down both\n", "script:1: bad mouse button 'both'"},
      {"0 joy x 70000\n", "script:1: bad number '70000' (0..65535)"},
      {"0 joy button 1 pressed\n", "script:1: usage: T joy button N down|up"},
      {"0 dialog check 1011 2\n", "script:1: bad number '2' (0..1)"},
      {"0 dialog answer maybe\n", "script:1: bad answer 'maybe' (yes, no or ok)"},
      {"0 dialog wave 3\n", "script:1: unknown command 'dialog wave'"},
      {"0 shot\n", "script:1: usage: T shot FILE.png"},
      {"0 close now\n", "script:1: usage: T close"},
      {"0\n", "script:1: missing command"},
      {"4294967295 close\n+1 close\n", "script:2: time 4294967296 is out of range"},
  };
  // Errors read "script:LINE: message", with LINE counting comment and blank lines. Times must be
  // non-negative decimals that never go back. "+1" after 4294967295 gives 4294967296, which is
  // past the 32-bit range. Range errors show the allowed interval.
  for (const Case& c : cases) {
    std::vector<hl::ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(hl::ParseScript(c.text, &ev, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace

namespace {

// Only a regular file of at most the limit is a script; anything else is
// refused at once (a FIFO or /dev/zero would block or never end).
TEST(ScriptFile, OnlyARegularFileWithinTheLimitIsRead) {
  e2e::TempDir dir;
  // "0 close\n#a" is 8 + 2 = 10 bytes, exactly the limit passed to ReadInputFile below, so it is
  // read. The eleven-byte file is refused.
  e2e::WriteFile(dir.File("ten.txt"), "0 close\n#a");
  e2e::WriteFile(dir.File("eleven.txt"), "0 close\n#ab");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* error;  // null: read
  };
  const Case cases[] = {
      {dir.File("ten.txt"), nullptr},
      {dir.File("eleven.txt"), "larger than 10 bytes"},
      {dir.Path(), "folder"},
      {dir.File("fifo"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.File("nowhere.txt"), "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // On failure, text keeps its earlier contents. The error begins "cannot read PATH: " and
    // contains the case's reason.
    std::string text = "untouched", error;
    const bool ok = platform::ReadInputFile(c.path, 10, &text, &error);
    EXPECT_EQ(ok, c.error == nullptr) << error;
    if (ok) {
      EXPECT_EQ(text, "0 close\n#a");
    } else {
      EXPECT_EQ(text, "untouched");
      EXPECT_EQ(error.rfind("cannot read " + c.path + ": ", 0), 0u) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(Printable, ShowsAtMostSixtyCharactersWithControlBytesEscaped) {
  struct Case {
    std::string in, out;
  };
  // Control bytes, 0x7f and bytes above it become lowercase \xHH. Tab, CR and LF become \t, \r and
  // \n, and a backslash is doubled. Sixty characters pass whole; anything longer is cut to 60
  // followed by "...", even at 10 MiB.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\there\\r\\n"},
      {"\x1b[31mred\x7f\xff", "\\x1b[31mred\\x7f\\xff"},
      {"back\\slash", "back\\\\slash"},
      {std::string(60, 'x'), std::string(60, 'x')},
      {std::string(10 << 20, 'y'), std::string(60, 'y') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Printable(c.in), c.out) << c.out;
}

// Binary junk and huge tokens in a script never reach the message as they are.
TEST(ScriptParse, ErrorsShowTokensShortAndEscaped) {
  // The junk begins with control bytes and an escape sequence, then runs a 1 MiB token.
  const std::string junk = "\x01\x02\x1b[2J" + std::string(1 << 20, 'Z');
  const std::string scripts[] = {
      "100 " + junk + "\n",
      junk + " key down A\n",
      "100 key down " + junk + "\n",
      "100 mouse move 1 " + junk + "\n",
      "100 key " + junk + " A\n",
  };
  // Whether the junk is the command, time, key name, number or key subcommand, the error keeps its
  // line prefix, stays under 200 characters and holds only printable ASCII.
  for (const std::string& script : scripts) {
    std::vector<hl::ScriptEvent> events;
    std::string error;
    ASSERT_FALSE(hl::ParseScript(script, &events, &error));
    EXPECT_EQ(error.rfind("script:1: ", 0), 0u) << error.substr(0, 200);
    EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
    EXPECT_TRUE(std::all_of(error.begin(), error.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; }))
        << error.substr(0, 200);
  }
}

}  // namespace
