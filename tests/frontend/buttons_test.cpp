/*
 * Tests how the menu-bar buttons are drawn and picked on the headless front end. Each test draws
 * through DrawButtons or ShowButtonDown and samples colours from the back buffer, the presented
 * frame or screenshots. Before each PickButton call, scripted mouse events are pumped until the
 * button is down, so PickButton starts with a press already under way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/buttons.h"
#include "frontend/frontend_fixture.h"
#include "frontend/text.h"
#include "support/e2e.h"

namespace {

// Colours of the two looks: a released button has a light top edge and a
// dark frame; a pressed one a dark top edge and no frame.
constexpr uint8_t kLight = 97, kFace = 101, kDark = 102;

// Each menu-bar button sits in its own 165-pixel slot, and Look samples two fixed offsets inside
// that slot.
class ButtonsTest : public FrontendFixture {
 protected:
  // Top edge and right edge colours of menu button k in a frame.
  static std::pair<uint8_t, uint8_t> Look(const std::vector<uint8_t>& frame, int k) {
    // For button 2 the slot starts at 330, so the samples are the top edge at (400, 459) and the
    // right edge at (474, 469).
    const int32_t x = 165 * k;
    return {At(frame, x + 70, 459), At(frame, x + 144, 469)};
  }
  static std::pair<uint8_t, uint8_t> Released() { return {kLight, kDark}; }
  // A pressed button has no frame, so its right edge shows the face colour.
  static std::pair<uint8_t, uint8_t> Pressed() { return {kDark, kFace}; }
};

TEST_F(ButtonsTest, MenuBarLabelsSitOnBaseline473AndMoveWhenPressed) {
  const char* labels[] = {"QUIT", "PREFERENCES", "NEXT SCREEN", "NEW GAME"};
  // Pass 0 checks the released look drawn by DrawButtons, and pass 1 checks the pressed look drawn
  // by ShowButtonDown.
  for (int pressed = 0; pressed <= 1; ++pressed) {
    ScreenClearAll();
    if (pressed) {
      for (int k = 0; k < 4; ++k) ShowButtonDown(MenuBar, k);
    } else {
      DrawButtons(MenuBar);
    }
    std::vector<uint8_t> drawn = BackBuffer();
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(Look(drawn, k), pressed ? Pressed() : Released()) << k;
    }

    // The same labels drawn alone, centred in 145 pixels, on baseline 473
    // (474 and one pixel right while pressed), with the shadow beneath.
    ScreenClearAll();
    for (int k = 0; k < 4; ++k) {
      // For a label 45 pixels wide on button 1, x is 165 + 50 = 215, or 216 while pressed.
      const int32_t x = 165 * k + (145 - TextWidth(labels[k])) / 2 + pressed;
      const int32_t y = 473 + pressed;
      // The shadow goes down first, so the label ink overwrites it wherever the two overlap.
      PutText(labels[k], x + 1, y + 1, kDark, 0);
      PutText(labels[k], x, y, 64, 0);
    }
    std::vector<uint8_t> labelsOnly = BackBuffer();
    for (int32_t y = 460; y < 479; ++y) {
      for (int32_t x = 1; x < 640; ++x) {
        const uint8_t want = At(labelsOnly, x, y);
        // The check runs both ways: every reference pixel must appear in the drawing, and every
        // colour-64 pixel in the drawing must be label ink.
        if (want != 0) {
          ASSERT_EQ(At(drawn, x, y), want) << x << "," << y << " pressed " << pressed;
        }
        if (At(drawn, x, y) == 64) {
          ASSERT_EQ(want, 64) << x << "," << y;
        }
      }
    }
  }
}

// The hit area includes x 145 and y 479, while x 146 and y 458 are outside it, as
// PressOutsideEveryButtonReturnsAtOnce shows.
TEST_F(ButtonsTest, PickFollowsOnePress) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, std::string>> events;
    int32_t choice;
  } cases[] = {
      {"right edge of QUIT counts", {{0, "mouse move 145 470"}, {5, "mouse down"}, {60, "mouse up"}},
       0},
      {"bottom edge of NEW GAME counts",
       {{0, "mouse move 600 479"}, {5, "mouse down"}, {60, "mouse up"}}, 3},
      {"moved off NEW GAME before the release",
       {{0, "mouse move 560 470"}, {5, "mouse down"}, {40, "mouse move 560 300"},
        {80, "mouse up"}},
       -1},
      {"off PREFERENCES and back on",
       {{0, "mouse move 200 470"}, {5, "mouse down"}, {40, "mouse move 200 300"},
        {80, "mouse move 250 465"}, {120, "mouse up"}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenClearAll();
    DrawButtons(MenuBar);
    Script(c.events);
    // Waiting for the press first means PickButton sees the button already held down.
    ASSERT_TRUE(PumpUntil([] { return MouseButtonDown() == 1; }));
    const int64_t presents = platform::headless::FramesPresented();
    EXPECT_EQ(PickButton(MenuBar, 0, 0), c.choice);
    EXPECT_EQ(MouseButtonDown(), 0);
    // Whatever happened, every button ends up released on screen.
    std::vector<uint8_t> shown = platform::headless::FrameValues();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Look(shown, k), Released()) << k;
    // Pressed look each time the pointer arrives on the button, released
    // each time it leaves, and once more after the release.
    const int64_t expected = c.choice == 1 ? 4 : c.choice == -1 ? 3 : 2;
    // With a choice of 1 there are 4 frames (press on, off, back on, release), with -1 there are 3
    // (on, off, release), and with 0 or 3 there are 2 (on, release).
    EXPECT_EQ(platform::headless::FramesPresented() - presents, expected);
  }
}

TEST_F(ButtonsTest, PressOutsideEveryButtonReturnsAtOnce) {
  struct Case {
    const char* where;
  } cases[] = {{"mouse move 146 470"}, {"mouse move 300 200"}, {"mouse move 200 458"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The release comes 500 ms later, so the button is still down when PickButton returns.
    Script({{0, c.where}, {5, "mouse down"}, {500, "mouse up"}});
    ASSERT_TRUE(PumpUntil([] { return MouseButtonDown() == 1; }));
    const int64_t presents = platform::headless::FramesPresented();
    EXPECT_EQ(PickButton(MenuBar, 0, 0), -1);
    EXPECT_EQ(MouseButtonDown(), 1);  // not waited for
    EXPECT_EQ(platform::headless::FramesPresented(), presents);
    // Waiting for the release makes the next case start with a fresh press.
    ASSERT_TRUE(PumpUntil([] { return MouseButtonDown() == 0; }));
  }
  EXPECT_EQ(PickButton(MenuBar, 0, 0), -1);  // button up
  EXPECT_EQ(PickButton(nullptr, 0, 0), -1);
}

TEST_F(ButtonsTest, PressShowsPressedLookWhileOnTheButton) {
  ScreenClearAll();
  DrawButtons(MenuBar);
  ScreenPresent();
  e2e::TempDir dir;
  // The point (475, 479) is back on NEXT SCREEN, at its right and bottom edges.
  Script({{0, "mouse move 400 470"}, {5, "mouse down"}, {60, "shot " + dir.File("on.png")},
          {70, "mouse move 400 200"}, {120, "shot " + dir.File("off.png")},
          {130, "mouse move 475 479"}, {180, "shot " + dir.File("back.png")},
          {190, "mouse up"}});
  ASSERT_TRUE(PumpUntil([] { return MouseButtonDown() == 1; }));
  EXPECT_EQ(PickButton(MenuBar, 0, 0), 2);

  // What the player saw of NEXT SCREEN's top edge during the press.
  auto topEdge = [&](const char* name) {
    e2e::Image shot = e2e::ReadPng(dir.File(name));
    EXPECT_TRUE(shot.ok()) << name;
    if (!shot.ok()) return platform::PaletteEntry{};
    // This is NEXT SCREEN's top edge, at 330 + 70.
    const uint8_t* p = shot.At(400, 459);
    return platform::PaletteEntry{p[0], p[1], p[2], 0};
  };
  auto same = [](platform::PaletteEntry a, platform::PaletteEntry b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  };
  const platform::PaletteEntry dark = platform::headless::SlotColour(kDark);
  const platform::PaletteEntry light = platform::headless::SlotColour(kLight);
  // If the two slots had the same colour, the three checks below would prove nothing.
  ASSERT_FALSE(same(dark, light));
  EXPECT_TRUE(same(topEdge("on.png"), dark));
  EXPECT_TRUE(same(topEdge("off.png"), light));
  EXPECT_TRUE(same(topEdge("back.png"), dark));
}

TEST_F(ButtonsTest, ButtonListsOwnTheirLabels) {
  ButtonList list = NewButtonList();
  // The list head acts as a sentinel, and buttons hang from head->next in the order they were
  // added.
  ASSERT_NE(list, nullptr);
  char label[] = "DONE";
  AddButton(list, label, 10, 20, 30, 40);
  AddButton(list, "SECOND", 50, 60, 70, 80);
  // Changing the caller's array after AddButton leaves the stored label intact, so AddButton keeps
  // its own copy.
  label[0] = 'X';
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->label, "DONE");
  EXPECT_EQ(list->next->next->x, 50);
  EXPECT_EQ(list->next->next->next, nullptr);
  ScreenClearAll();
  // Index 1 counts from zero and means SECOND, whose pressed top edge at y 60 is dark.
  ShowButtonDown(list, 1);
  ShowButtonDown(list, 5);  // beyond the list: nothing
  std::vector<uint8_t> drawn = BackBuffer();
  EXPECT_EQ(At(drawn, 60, 60), kDark);
  // The first button is never drawn.
  EXPECT_EQ(At(drawn, 15, 20), 0);
  FreeButtonList(list);
  FreeButtonList(nullptr);
}

}  // namespace
