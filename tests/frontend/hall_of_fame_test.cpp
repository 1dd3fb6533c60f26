/*
 * Tests the Hall of Fame: its default table and byte image, where SubmitScore places a score, how
 * name entry turns scripted keys and on-screen clicks into a stored name, and the sounds and
 * frames it gives. It also covers how DrawHallOfFame lays out, colours, outlines and bounds the
 * table. Name-entry tests load a Timeline script before calling SubmitScore, which runs entry
 * until RETURN, DONE or a close ends it. The helpers read an entry's score bytes with memcpy and
 * treat a name as nameLength characters of a space-padded 32-byte field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_effects.h"
#include "base/game_utils.h"
#include "frontend/frontend_fixture.h"
#include "frontend/hall_of_fame.h"
#include "frontend/text.h"

namespace {

using Events = std::vector<std::pair<uint32_t, std::string>>;

// The four score bytes are copied into an int32 rather than read through a cast; DefaultTableImage
// shows they are little-endian at entry bytes 34 to 37.
int32_t ScoreOf(const HallOfFameEntry& e) {
  int32_t v;
  std::memcpy(&v, e.score, 4);
  return v;
}

void SetScore(HallOfFameEntry& e, int32_t v) { std::memcpy(e.score, &v, 4); }

std::string NameOf(const HallOfFameEntry& e) {
  return std::string(reinterpret_cast<const char*>(e.name), e.nameLength);
}

// The whole field is filled with spaces first and nameLength is set to the unpadded size, so name
// must not exceed 32 characters.
void SetName(HallOfFameEntry& e, const std::string& name) {
  std::memset(e.name, ' ', 32);
  std::memcpy(e.name, name.data(), name.size());
  e.nameLength = static_cast<uint8_t>(name.size());
}

// Like SetName, this expects at most 32 characters.
std::string Padded(const std::string& name) { return name + std::string(32 - name.size(), ' '); }

// Scripted input from 100 ms on (after name entry has shown its screen):
// key presses held 30 ms, clicks on the on-screen keys, 80 ms apart.
class Timeline {
 public:
  // A key is held for 30 ms and the next event follows 50 ms after the release, so each key takes
  // 80 ms.
  Timeline& Key(const std::string& k) {
    Add("key down " + k, 30);
    return Add("key up " + k, 50);
  }
  Timeline& Type(const std::string& text) {
    for (char c : text) Key(c == ' ' ? "SPACE" : std::string(1, c));
    return *this;
  }
  // Codes 0 to 25 are letters in two rows of 13 keys, 49 pixels apart; 26 is SPACE, 27 is DONE and
  // any other code (28 here) is BACKSPACE. For example, code 15 gives x = 1 + 49·2 + 20 = 119 and
  // y = 355.
  Timeline& Click(int32_t code) {
    int32_t x = code < 26 ? 1 + 49 * (code % 13) + 20 : code == 26 ? 300 : code == 27 ? 550 : 60;
    int32_t y = code < 13 ? 310 : code < 26 ? 355 : 400;
    Add("mouse move " + std::to_string(x) + " " + std::to_string(y), 10);
    Add("mouse down", 30);
    return Add("mouse up", 40);
  }
  // The command is stamped at the current time and the clock then moves on by `then`, so chained
  // calls lay events end to end.
  Timeline& Add(const std::string& command, uint32_t then = 0) {
    events_.push_back({t_, command});
    t_ += then;
    return *this;
  }
  Timeline& Wait(uint32_t ms) {
    t_ += ms;
    return *this;
  }
  const Events& events() const { return events_; }

 private:
  Events events_;
  // Times are relative; Script adds the virtual clock when the events are loaded.
  uint32_t t_ = 100;
};

class HallOfFameTest : public FrontendFixture {};

TEST_F(HallOfFameTest, DefaultTableImage) {
  uint8_t image[kHallOfFameBytes];
  CopyHallOfFameTo(image);
  for (int i = 0; i < kHallOfFameSize; ++i) {
    const uint8_t* e = image + 38 * i;
    EXPECT_EQ(e[0], 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 1), 32),
              Padded("ANONYMOUS PLAYER"));
    const int32_t score = 10000 - 500 * i;
    // The default scores fall by 500 from 10000, so the last place holds 500.
    EXPECT_EQ(e[34] | e[35] << 8 | e[36] << 16 | e[37] << 24, score) << i;
  }
  // And back: a record's image replaces the table as it is.
  image[0] = 3;
  std::memcpy(image + 1, "BOB", 3);
  CopyHallOfFameFrom(image);
  EXPECT_EQ(NameOf(HallOfFame[0]), "BOB");
  EXPECT_EQ(ScoreOf(HallOfFame[1]), 9500);
}

TEST_F(HallOfFameTest, QualificationOnTheDefaultTable) {
  struct Case {
    int32_t score;
    int32_t place;  // -1: does not qualify
  } cases[] = {{10001, 0}, {10000, 1}, {500, -1}, {501, 19}, {-7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    ResetHallOfFame();
    // Resetting to -1 shows that a score which does not qualify leaves HighlightedEntry untouched.
    HighlightedEntry = -1;
    // RETURN ends entry when the score qualifies; otherwise the script is never used.
    Script(Timeline().Key("RETURN").events());
    std::vector<int32_t> before;
    for (const HallOfFameEntry& e : HallOfFame) before.push_back(ScoreOf(e));

    EXPECT_EQ(SubmitScore(c.score), c.place >= 0 ? 1 : 0);
    EXPECT_EQ(HighlightedEntry, c.place);
    for (int i = 0; i < kHallOfFameSize; ++i) {
      int32_t expected = before[i];
      if (c.place >= 0 && i == c.place) expected = c.score;
      // Every entry below the new place moves down one, and the old last entry drops out.
      if (c.place >= 0 && i > c.place) expected = before[i - 1];
      EXPECT_EQ(ScoreOf(HallOfFame[i]), expected) << i;
    }
    if (c.place >= 0) {
      // Enter with nothing typed: 32 spaces.
      EXPECT_EQ(HallOfFame[c.place].nameLength, 32);
      // A stored name always has length 32, padded with spaces.
      EXPECT_EQ(NameOf(HallOfFame[c.place]), std::string(32, ' '));
    }
  }
}

TEST_F(HallOfFameTest, EntriesMoveDownWithTheirNames) {
  const std::string longName = "THE LONGEST NAME OF THIRTY-TWO C";
  ASSERT_EQ(longName.size(), 32u);
  SetName(HallOfFame[2], longName);
  SetName(HallOfFame[3], "EVE");
  std::vector<std::vector<uint8_t>> before;
  for (const HallOfFameEntry& e : HallOfFame) {
    const auto* b = reinterpret_cast<const uint8_t*>(&e);
    before.emplace_back(b, b + 38);
  }

  Script(Timeline().Type("ZED").Key("RETURN").events());
  // 9000 ties place 2, so the new entry goes below it to place 3.
  ASSERT_EQ(SubmitScore(9000), 1);  // beats 8500, the fourth place
  EXPECT_EQ(NameOf(HallOfFame[3]), Padded("ZED"));
  EXPECT_EQ(ScoreOf(HallOfFame[3]), 9000);
  for (int i = 4; i < kHallOfFameSize; ++i) {
    const auto* b = reinterpret_cast<const uint8_t*>(&HallOfFame[i]);
    // Whole 38-byte images are compared, so each shifted entry must keep its own length byte and
    // padding.
    EXPECT_EQ(std::vector<uint8_t>(b, b + 38), before[i - 1]) << "place " << i;
  }
  // EVE still has length 3, which shows moved entries are not padded again.
  EXPECT_EQ(NameOf(HallOfFame[4]), "EVE");
  // Place 18 held 1000 before the submit.
  EXPECT_EQ(ScoreOf(HallOfFame[19]), 1000);  // 500 dropped out
}

TEST_F(HallOfFameTest, TypedNames) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN";
  struct Case {
    const char* what;
    Events events;
    std::string name;  // as stored, before padding
  } cases[] = {
      {"forty letters keep the first 32", Timeline().Type(forty).Key("RETURN").events(),
       forty.substr(0, 32)},
      {"a letter comes out capital", Timeline().Type("A").Key("RETURN").events(), "A"},
      {"Shift gives a small letter",
       Timeline().Add("key down SHIFT", 30).Key("A").Add("key up SHIFT", 30).Type("B")
           .Key("RETURN").events(),
       "aB"},
      {"the on-screen A", Timeline().Click(0).Key("RETURN").events(), "A"},
      {"on-screen SPACE and BACKSPACE",
       Timeline().Click(1).Click(26).Click(2).Click(28).Click(27).events(), "B "},
      {"Backspace at the first position changes nothing",
       Timeline().Key("BACK").Key("BACK").Type("C").Key("RETURN").events(), "C"},
      {"Backspace removes the last letter",
       Timeline().Type("AB").Key("BACK").Type("C").Key("RETURN").events(), "AC"},
      {"a held key is stored once",
       Timeline().Add("key down D", 800).Add("key up D", 100).Key("RETURN").events(), "D"},
      {"DONE with nothing typed", Timeline().Click(27).events(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHallOfFame();
    Script(c.events);
    // 20000 beats the default top score, so every case writes place 0.
    ASSERT_EQ(SubmitScore(20000), 1);
    EXPECT_EQ(HallOfFame[0].nameLength, 32);
    EXPECT_EQ(NameOf(HallOfFame[0]), Padded(c.name));
    EXPECT_EQ(ScoreOf(HallOfFame[0]), 20000);
    EXPECT_EQ(QuitRequested, 0);
  }
}

// Each press sounds once: Backspace the explosion, everything else the shot.
TEST_F(HallOfFameTest, KeysSoundAsTheyAreTyped) {
  struct Case {
    const char* what;
    Events events;
    bool explosion, shot;
  } cases[] = {
      {"Backspace", Timeline().Key("BACK").Wait(60).Add("close").events(), true, false},
      {"a letter", Timeline().Key("Q").Wait(60).Add("close").events(), false, true},
      {"an on-screen key", Timeline().Click(5).Wait(60).Add("close").events(), false, true},
      {"nothing typed", Timeline().Wait(60).Add("close").events(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture per case means the sound buffers start unplayed; SoundInit is needed because
    // the fixture does not start sound.
    TearDown();
    SetUp();
    ASSERT_GE(SoundInit(), 0);
    Script(c.events);
    ASSERT_EQ(SubmitScore(20000), 1);
    auto played = [](int32_t effect) {
      uint32_t play = 0, write = 0;
      // A play cursor past 0 is taken to mean the effect has started.
      SoundEffectBuffers[effect]->GetCurrentPosition(&play, &write);
      return play > 0;
    };
    EXPECT_EQ(played(SoundExplosion), c.explosion);
    EXPECT_EQ(played(SoundShot), c.shot);
    SoundShutdown();
  }
}

TEST_F(HallOfFameTest, NameLineIsCentredForThirtyTwoDashes) {
  // With 5-pixel dashes, 32 dashes span 160 pixels, and (640 - 160) / 2 = 240.
  ASSERT_EQ(CharWidth('-'), 5);  // the game's font
  Script(Timeline().Type("ZAP").Key("RETURN").events());
  ASSERT_EQ(SubmitScore(20000), 1);
  // The last frame shows the name with the cursor after it, from x 240 on
  // baseline 240 in colour 1.
  std::vector<uint8_t> shown = platform::headless::FrameValues();
  ScreenClearAll();
  CountedString line[64];
  // The line is 33 characters: the 32 name places plus the cursor, 0x7F, drawn after ZAP and
  // followed by spaces.
  line[0] = 33;
  std::memset(line + 1, ' ', 33);
  std::memcpy(line + 1, "ZAP\x7F", 4);
  PutCounted(line, 240, 240, 1, 1);
  EXPECT_TRUE(SameRows(shown, BackBuffer(), 232, 242));
  // The prompt and the keyboard are on the same frame.
  EXPECT_EQ(At(shown, 1 + 10, 290), 97);  // the "A" key's light top edge
}

TEST_F(HallOfFameTest, QuitDuringEntryKeepsWhatWasTyped) {
  Script(Timeline().Type("JO").Wait(100).Add("close").events());
  ASSERT_EQ(SubmitScore(12345), 1);
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(NameOf(HallOfFame[0]), Padded("JO"));
  EXPECT_EQ(ScoreOf(HallOfFame[0]), 12345);
}

// The table as the title screen shows it.
class DrawHallOfFameTest : public FrontendFixture {
 protected:
  // Rows are 11 pixels apart from baseline 210, so row 3 sits on 243.
  static int32_t Baseline(int r) { return 210 + 11 * r; }
};

TEST_F(DrawHallOfFameTest, ColumnsLabelsScoresAndColours) {
  SetName(HallOfFame[0], "ZED");
  ScreenClearAll();
  DrawHallOfFame();
  std::vector<uint8_t> drawn = BackBuffer();

  // Every row in its own colour of the ramp, and the whole table centred.
  int32_t left = kFrameWidth, right = -1;
  for (int r = 0; r < kHallOfFameSize; ++r) {
    const int32_t y = Baseline(r);
    // The colours ramp from 76 for row 0 to 95 for row 19.
    const auto colour = static_cast<uint8_t>(76 + r);
    int inked = 0;
    for (int32_t row = y - TextAscent() + 1; row < y + TextDescent() - 1; ++row) {
      for (int32_t x = 0; x < kFrameWidth; ++x) {
        uint8_t v = At(drawn, x, row);
        if (v == 0) continue;
        ASSERT_EQ(v, colour) << "row " << r << " at " << x << "," << row;
        ++inked;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GT(inked, 0) << r;
  }
  // A centred table has left + right + 1 equal to 640, and up to 4 pixels of offset are allowed.
  EXPECT_LE(std::abs((left + right + 1) - kFrameWidth), 4) << left << ".." << right;

  // The first and last rows read "01.", "0010000", "ZED" and "20.",
  // "0000500", "ANONYMOUS PLAYER" in three columns 20 pixels apart.
  int32_t placeW = 0, scoreW = 0;
  for (int r = 0; r < kHallOfFameSize; ++r) {
    char label[4] = {static_cast<char>('0' + (r + 1) / 10),
                     static_cast<char>('0' + (r + 1) % 10), '.', 0};
    char score[8];
    std::snprintf(score, sizeof score, "%07d", 10000 - 500 * r);
    placeW = std::max(placeW, TextWidth(label));
    scoreW = std::max(scoreW, TextWidth(score));
  }
  const int32_t nameW = std::max(TextWidth("ANONYMOUS PLAYER"), TextWidth("ZED"));
  // The two 20-pixel gaps plus the three column widths are centred in 640, giving (640 - 40 -
  // widths) / 2.
  const int32_t xPlace = (600 - placeW - scoreW - nameW) / 2;
  const int32_t xScore = xPlace + placeW + 20;
  const int32_t xName = xScore + scoreW + 20;
  ScreenClearAll();
  PutText("01.", xPlace, Baseline(0), 76, 0);
  PutText("0010000", xScore, Baseline(0), 76, 0);
  PutText("ZED", xName, Baseline(0), 76, 0);
  PutText("20.", xPlace, Baseline(19), 95, 0);
  PutText("0000500", xScore, Baseline(19), 95, 0);
  PutText("ANONYMOUS PLAYER", xName, Baseline(19), 95, 0);
  std::vector<uint8_t> expected = BackBuffer();
  EXPECT_TRUE(SameRows(drawn, expected, Baseline(0) - 8, Baseline(0) + 2));
  EXPECT_TRUE(SameRows(drawn, expected, Baseline(19) - 8, Baseline(19) + 3));
}

TEST_F(DrawHallOfFameTest, NewEntryIsOutlinedOnce) {
  // Row 3 is outlined in its own colour, 76 + 3 = 79.
  HighlightedEntry = 3;
  ScreenClearAll();
  DrawHallOfFame();
  // Drawing clears HighlightedEntry, so the second drawing has no outline.
  EXPECT_EQ(HighlightedEntry, -1);
  std::vector<uint8_t> first = BackBuffer();
  ScreenClearAll();
  DrawHallOfFame();
  std::vector<uint8_t> second = BackBuffer();

  // The outline: 8 pixels left of the table, from above the ascent to the
  // descent, in the row's colour; only on the first drawing.
  const int32_t y = 210 + 11 * 3;
  int32_t outlineX = -1;
  for (int32_t x = 0; x < kFrameWidth && outlineX < 0; ++x) {
    // The outline lies left of the text, so it is the leftmost colour-79 pixel on the baseline.
    if (At(first, x, y) == 79) outlineX = x;
  }
  ASSERT_GE(outlineX, 0);
  for (int32_t row = y - TextAscent() - 1; row < y + TextDescent(); ++row) {
    EXPECT_EQ(At(first, outlineX, row), 79) << row;
    EXPECT_EQ(At(second, outlineX, row), 0) << row;
  }
  EXPECT_EQ(At(first, outlineX + 4, y - TextAscent() - 1), 79);  // top edge
  int differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
  // More than 40 pixels differ, which covers more than the vertical edge alone, since the top edge
  // is also drawn.
  EXPECT_GT(differing, 40);
}

TEST_F(DrawHallOfFameTest, DamagedRecordIsShownWithinBounds) {
  // The damaged table must draw the same as 32 W's, a score of 9999999 and a score of 0.
  HallOfFame[0].nameLength = 200;  // only 32 characters belong to the name
  std::memset(HallOfFame[0].name, 'W', 33);
  SetScore(HallOfFame[0], 123456789);
  SetScore(HallOfFame[1], -5);
  ScreenClearAll();
  DrawHallOfFame();
  std::vector<uint8_t> drawn = BackBuffer();

  ResetHallOfFame();
  SetName(HallOfFame[0], std::string(32, 'W'));
  SetScore(HallOfFame[0], 9999999);
  SetScore(HallOfFame[1], 0);
  ScreenClearAll();
  DrawHallOfFame();
  EXPECT_TRUE(SameRows(drawn, BackBuffer(), 180, 430));
}

}  // namespace
