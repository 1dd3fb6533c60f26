// The port's options file: parsing, warnings, the first-run file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/port/port_options.h"
#include "platform/sound/sound_volume.h"
#include "support/e2e.h"

namespace {

using platform::PortOptions;
using platform::PortOptionsWarning;

// One parse case: the text, the options it should yield and the 1-based lines expected to warn, in
// order.
struct ParseCase {
  const char* text;
  PortOptions expected;
  std::vector<int32_t> warningLines;
};

// Sets the four numeric fields and the folder; soundBuffer stays at its default of 256.
PortOptions With(int32_t scale, int32_t effects, int32_t music, int32_t deadzone,
                 std::string dir = "") {
  PortOptions o;
  o.scale = scale;
  o.effectsVolume = effects;
  o.musicVolume = music;
  o.gamepadDeadzone = deadzone;
  o.screenshotDir = std::move(dir);
  return o;
}

TEST(PortOptionsParse, ValuesCommentsAndBadLines) {
  // The empty text fixes the defaults: scale 0 (auto), both volumes 100, dead zone 10, no folder.
  // A '#' after whitespace starts a trailing comment, but a '#' inside a value is kept, as in
  // /data/shots#1/. Values such as 1e2, 99999999999, a relative folder and a line with no key are
  // refused.
  const ParseCase cases[] = {
      {"", With(0, 100, 100, 10), {}},
      {"scale = 3\neffects_volume=40\nmusic_volume = 0\ngamepad_deadzone = 25\n",
       With(3, 40, 0, 25), {}},
      // Comments, blank lines, CRLF, case, a '%' and a trailing comment.
      {"# heading\r\n\r\n  SCALE = Auto\r\nmusic_volume = 50%  # quieter\r\n",
       With(0, 100, 50, 10), {}},
      {"screenshot_dir = /data/shots#1/\n", With(0, 100, 100, 10, "/data/shots#1/"), {}},
      {"screenshot_dir =\n", With(0, 100, 100, 10), {}},
      // Each bad line is one warning and leaves its option at the default.
      {"scale = 9\nscale2 = 1\nmusic_volume = 101\neffects_volume = -1\n", With(0, 100, 100, 10),
       {1, 2, 3, 4}},
      {"scale = 2\nnonsense\ngamepad_deadzone = 95\nscreenshot_dir = shots\n",
       With(2, 100, 100, 10), {2, 3, 4}},
      {"scale = 0\neffects_volume = 1e2\nmusic_volume = 99999999999\ngamepad_deadzone = %\n",
       With(0, 100, 100, 10), {1, 2, 3, 4}},
      // A later line wins, a bad later line brings back the default.
      {"scale = 2\nscale = 4\neffects_volume = 20\neffects_volume = x\n", With(4, 100, 100, 10),
       {4}},
      {"= 3\n", With(0, 100, 100, 10), {1}},
  };
  // Only the warnings' line numbers are compared here; their wording is checked in the next test.
  for (const auto& c : cases) {
    std::vector<PortOptionsWarning> warnings;
    PortOptions o = platform::ParsePortOptions(c.text, &warnings);
    EXPECT_EQ(o, c.expected) << c.text;
    std::vector<int32_t> lines;
    for (const auto& w : warnings) lines.push_back(w.line);
    EXPECT_EQ(lines, c.warningLines) << c.text;
  }
}

TEST(PortOptionsParse, WarningNamesTheOptionAndItsDefault) {
  std::vector<PortOptionsWarning> warnings;
  platform::ParsePortOptions("\nmusic_volume = loud\ngamepad_deadzone = 120\nscale = x\n",
                             &warnings);
  ASSERT_EQ(warnings.size(), 3u);
  // Each message quotes the raw value, names the option and its allowed range, and says which
  // default replaces it.
  EXPECT_EQ(warnings[0].message, "bad value \"loud\" for music_volume (0 to 100); using 100");
  EXPECT_EQ(warnings[1].message, "bad value \"120\" for gamepad_deadzone (0 to 90); using 10");
  EXPECT_EQ(warnings[2].message, "bad value \"x\" for scale (auto or 1 to 8); using auto");
}

// The device takes a power of two; anything else would be rounded by the
// sound server to something the player did not ask for.
TEST(PortOptionsParse, SoundBufferIsAPowerOfTwoFrom128To2048) {
  const std::pair<const char*, int32_t> cases[] = {
      {"128", 128}, {"256", 256}, {"512", 512}, {"2048", 2048},  // taken
      {"64", 256},  {"4096", 256}, {"300", 256}, {"0", 256},     // refused: the default
      {"512%", 256}, {"", 256},   {"1k", 256}};
  for (const auto& [value, expected] : cases) {
    std::vector<PortOptionsWarning> warnings;
    PortOptions o = platform::ParsePortOptions(std::string("sound_buffer = ") + value, &warnings);
    EXPECT_EQ(o.soundBuffer, expected) << value;
    // A case expecting 256 warns exactly once unless its text really was 256.
    EXPECT_EQ(warnings.size(), expected == 256 && std::string(value) != "256" ? 1u : 0u) << value;
  }
  std::vector<PortOptionsWarning> warnings;
  platform::ParsePortOptions("sound_buffer = 300\n", &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message,
            "bad value \"300\" for sound_buffer (128, 256, 512, 1024 or 2048); using 256");
}

TEST(PortOptionsParse, HomeRelativeScreenshotFolder) {
  // The test needs an absolute HOME, since a leading ~/ is expanded from it.
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home && home[0] == '/');
  // The warnings pointer may be null when warnings are not wanted.
  PortOptions o = platform::ParsePortOptions("screenshot_dir = ~/shots/\n", nullptr);
  EXPECT_EQ(o.screenshotDir, std::string(home) + "/shots/");
}

TEST(PortOptionsParse, ScaleAsTheCommandLineTakesIt) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"auto", 0}, {"AUTO", 0}, {"1", 1}, {"8", 8}, {"0", std::nullopt}, {"9", std::nullopt},
      {"2%", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt}, {"2x", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    // 77 marks "untouched": a refused text must leave the output alone, so value_or(77) expects it
    // back.
    int32_t scale = 77;
    bool ok = platform::ParseScale(text, &scale);
    EXPECT_EQ(ok, expected.has_value()) << text;
    EXPECT_EQ(scale, expected.value_or(77)) << text;  // untouched when refused
  }
}

TEST(PortOptionsFormat, EveryOptionWithItsCommentAndItParsesBack) {
  const std::string text = platform::FormatPortOptions(PortOptions{});
  for (const char* key :
       {"scale = auto", "effects_volume = 100", "music_volume = 100", "gamepad_deadzone = 10",
        "sound_buffer = 256", "screenshot_dir ="}) {
    // Each default must stand as a whole line between newlines.
    size_t at = text.find(std::string("\n") + key + "\n");
    ASSERT_NE(at, std::string::npos) << key;
    // Searching back from at - 1 skips the newline found at at and lands on the newline before the
    // preceding line, so lineStart + 1 is where that line begins; it must begin with "# ".
    size_t lineStart = text.rfind('\n', at - 1);
    EXPECT_EQ(text.compare(lineStart + 1, 2, "# "), 0) << "no comment above " << key;
  }
  // A folder with a space, a non-default buffer and every field off its default must survive
  // Format then Parse unchanged and without warnings.
  PortOptions custom = With(5, 30, 70, 0, "/tmp/zentrova shots");
  custom.soundBuffer = 1024;
  std::vector<PortOptionsWarning> warnings;
  EXPECT_EQ(platform::ParsePortOptions(platform::FormatPortOptions(custom), &warnings), custom);
  EXPECT_TRUE(warnings.empty());
}

// XDG_CONFIG_HOME is pointed at a scratch folder for each test, then restored or unset afterwards,
// so loads and first-run writes land in the scratch folder.
class PortOptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved_ = old;
    setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string Path() const { return dir_.File("config/zentrova/zentrova.conf"); }
  // Loads the file and returns what went to the log.
  std::string Load(PortOptions* out) {
    // The load reports to the stream it is given; a tmpfile is rewound and read back to capture
    // what it wrote.
    std::FILE* log = std::tmpfile();
    *out = platform::LoadPortOptions(log);
    std::rewind(log);
    std::string text;
    for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
    std::fclose(log);
    return text;
  }

  e2e::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(PortOptionsFile, FirstRunWritesTheDefaultsAndNeverRewrites) {
  PortOptions o;
  // No config folder exists yet, so the first load must create the folders and the defaults file,
  // while logging nothing and returning the defaults.
  EXPECT_EQ(Load(&o), "");
  EXPECT_EQ(o, PortOptions{});
  EXPECT_EQ(platform::PortOptionsPath(), Path());
  EXPECT_EQ(e2e::ReadFile(Path()), platform::FormatPortOptions(PortOptions{}));

  const std::string edited = "# mine\nscale = 2\nmusic_volume = 20\nbogus\n";
  ASSERT_TRUE(e2e::WriteFile(Path(), edited));
  std::string log = Load(&o);
  EXPECT_EQ(o, With(2, 100, 20, 10));
  EXPECT_EQ(log, "zentrova: " + Path() + ":4: expected \"key = value\"; line ignored\n");
  EXPECT_EQ(e2e::ReadFile(Path()), edited);  // the player's text stays as it is
}

TEST_F(PortOptionsFile, UnreadableOrUnwritableMeansDefaultsAndOneLine) {
  PortOptions o;
  // A folder where the file should be.
  ASSERT_EQ(::mkdir(dir_.File("config").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir_.File("config/zentrova").c_str(), 0700), 0);
  // A folder where the file should be makes the read fail. Exactly one log line is expected, so no
  // second message follows it.
  ASSERT_EQ(::mkdir(Path().c_str(), 0700), 0);
  std::string log = Load(&o);
  EXPECT_EQ(o, PortOptions{});
  EXPECT_NE(log.find("cannot read " + Path()), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  ASSERT_EQ(::rmdir(Path().c_str()), 0);
  // A FIFO would block an ordinary open until a writer came: start-up hung.
  ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
  log = Load(&o);
  EXPECT_EQ(o, PortOptions{});
  EXPECT_NE(log.find("cannot read " + Path() + " (not a regular file)"), std::string::npos) << log;
  ASSERT_EQ(::unlink(Path().c_str()), 0);

  // Root ignores the 0500 mode, so the unwritable case can only be checked as another user.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // With the folder read-only and no file present, the first-run write fails, yet the defaults are
  // still returned.
  ASSERT_EQ(::chmod(dir_.File("config/zentrova").c_str(), 0500), 0);
  log = Load(&o);
  EXPECT_EQ(o, PortOptions{});
  EXPECT_NE(log.find("cannot write " + Path()), std::string::npos) << log;
}

// Bytes a terminal acts on (a title-setting escape, DEL, a vertical tab,
// bytes above 0x7F) and a NUL reach stderr escaped, each warning on its line.
TEST_F(PortOptionsFile, WarningsShowTheFilesBytesEscaped) {
  // The third piece has an explicit length of 22 so that its embedded NUL reaches the file.
  const std::string text = std::string("scale = 2\x1b]0;PWNED\x07\n") + "\x7f\x0b\x80 = 1\n" +
                           std::string("music_volume = 5\0\x1b[2J\n", 22) + "effects_volume = \xff\n";
  std::filesystem::create_directories(dir_.File("config/zentrova"));
  ASSERT_TRUE(e2e::WriteFile(Path(), text));
  PortOptions o;
  const std::string log = Load(&o);
  const std::string at = "zentrova: " + Path() + ":";
  EXPECT_EQ(log, at + "1: bad value \"2\\x1b]0;PWNED\\x07\" for scale (auto or 1 to 8); using auto\n" +
                     at + "2: unknown option \"\\x7f\\x0b\\x80\"; line ignored\n" +
                     at + "3: bad value \"5\\x00\\x1b[2J\" for music_volume (0 to 100); using 100\n" +
                     at + "4: bad value \"\\xff\" for effects_volume (0 to 100); using 100\n");
  // Every byte of the log must be printable ASCII or a newline, so nothing from the file reaches
  // the terminal raw.
  for (char c : log)
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "raw byte " << int(uint8_t(c));
}

TEST(SoundVolume, ScalesTowardSilenceAndLeavesFullVolumeExact) {
  const struct {
    int32_t centred, volume, expected;
  } cases[] = {{127, 100, 127}, {-128, 100, -128}, {100, 50, 50}, {-101, 50, -50},
               {127, 0, 0},     {-128, 1, -1},     {3, 33, 0},    {-128, 99, -126}};
  for (const auto& c : cases)
    EXPECT_EQ(platform::ScaleByVolume(c.centred, c.volume), c.expected)
        << c.centred << " at " << c.volume;
  // VoiceVolume takes the music volume when its flag is true and the effects volume otherwise.
  PortOptions o = With(0, 20, 80, 10);
  EXPECT_EQ(platform::VoiceVolume(o, true), 80);
  EXPECT_EQ(platform::VoiceVolume(o, false), 20);
}

}  // namespace
