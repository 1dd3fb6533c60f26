// The twenty best scores, their table on the title screen and the name-entry
// screen with its on-screen keyboard.
#include "frontend/hall_of_fame.h"

#include <algorithm>
#include <cstring>

#include "audio/sound_effects.h"
#include "base/game_utils.h"
#include "display/screen.h"
#include "frontend/buttons.h"
#include "frontend/text.h"
#include "input/input.h"
#include "settings/settings.h"

HallOfFameEntry HallOfFame[kHallOfFameSize];
int32_t HighlightedEntry = -1;

namespace {

ButtonList NameKeyboard = nullptr;

constexpr int32_t kMaxName = 32;     // characters of a stored name
constexpr int32_t kTypingLength = 33;  // while typing: room for the cursor after 32
constexpr uint8_t kCursorGlyph = 127;
constexpr int32_t kMaxShownScore = 9999999;

// On-screen keyboard codes beyond the 26 letters.
constexpr int32_t kKeySpaceCode = 26;
constexpr int32_t kKeyDoneCode = 27;
constexpr int32_t kKeyBackspaceCode = 28;

// Characters the name entry reads from the keyboard.
constexpr uint8_t kCharBreak = 3;  // Ctrl+C: ends the entry as Return does
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharReturn = 13;

constexpr uint32_t kHeadingString = 1;
constexpr uint32_t kDefaultNameString = 2;
constexpr uint32_t kPromptString = 14;
constexpr int32_t kNameEntryBitmap = 1001;

constexpr int32_t kNameLineTop = 232;
constexpr int32_t kNameLineRows = 10;
constexpr int32_t kNameLineBaseline = 240;

int32_t ScoreOf(const HallOfFameEntry& e) {
  uint32_t v = static_cast<uint32_t>(e.score[0]) | (static_cast<uint32_t>(e.score[1]) << 8) |
               (static_cast<uint32_t>(e.score[2]) << 16) |
               (static_cast<uint32_t>(e.score[3]) << 24);
  return static_cast<int32_t>(v);
}

void SetScore(HallOfFameEntry& e, int32_t score) {
  uint32_t v = static_cast<uint32_t>(score);
  for (int i = 0; i < 4; ++i) e.score[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Position p (1-based, as in the counted string) of the entry's name.
uint8_t& NameAt(HallOfFameEntry* e, int32_t p) { return e->name[p - 1]; }

void BuildNameKeyboard() {
  NameKeyboard = NewButtonList();
  if (!NameKeyboard) return;
  char label[2] = {0, 0};
  for (int32_t k = 0; k < 26; ++k) {
    label[0] = static_cast<char>('A' + k);
    AddButton(NameKeyboard, label, 1 + 49 * (k % 13), k < 13 ? 290 : 335, 47, 43);
  }
  AddButton(NameKeyboard, "SPACE", 197, 380, 243, 43);
  AddButton(NameKeyboard, "DONE", 491, 380, 145, 43);
  AddButton(NameKeyboard, "BACKSPACE", 1, 380, 145, 43);
}

// Centred as a line of 32 dashes would be.
void DrawNameLine(const HallOfFameEntry* e) {
  ScreenClearRows(kNameLineTop, kNameLineRows);
  int32_t x = (640 - kMaxName * CharWidth('-')) / 2;
  PutCounted(&e->nameLength, x, kNameLineBaseline, 1, 1);
  ScreenPresent();
}

// Waits for the key that gave `ch` to be released: one character per press.
void WaitWhileCharHeld(uint8_t ch) {
  while (FirstKeyChar() == ch && !QuitRequested) PumpMessages();
}

bool IsCapital(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsSmall(uint8_t c) { return c >= 'a' && c <= 'z'; }

// The screen: bitmap, on-screen keyboard, prompt, and the name's template,
// the cursor and 31 dashes to show the room available. The dashes are
// blanked in memory so that the next redraw shows only what is typed.
void ShowNameEntryScreen(HallOfFameEntry* entry) {
  ScreenClearAll();
  PutBitmapCentered(kNameEntryBitmap, 0);
  DrawButtons(NameKeyboard);
  PutStringCentered(kPromptString, 173, 67);

  entry->nameLength = kTypingLength;
  NameAt(entry, 1) = kCursorGlyph;
  for (int32_t p = 2; p <= kMaxName; ++p) NameAt(entry, p) = '-';
  NameAt(entry, kTypingLength) = ' ';
  ScreenPresent();
  DrawNameLine(entry);
  for (int32_t p = 2; p <= kMaxName; ++p) NameAt(entry, p) = ' ';
}

// A typed character as the name keeps it: letters as capitals, as small
// letters with Shift held; Ctrl+C as Return.
uint8_t AsTyped(uint8_t ch) {
  if (IsSmall(ch)) ch = static_cast<uint8_t>(ch - 'a' + 'A');
  if (ShiftDown() && IsCapital(ch)) ch = static_cast<uint8_t>(ch - 'A' + 'a');
  if (ch == kCharBreak) ch = kCharReturn;
  return ch;
}

// The on-screen key of a typed character, or -1.
int32_t ScreenKeyOf(uint8_t ch) {
  if (IsCapital(ch)) return ch - 'A';
  if (IsSmall(ch)) return ch - 'a';
  if (ch == ' ') return kKeySpaceCode;
  return -1;
}

// The name being typed and its cursor position p (1-based).
struct NameEditor {
  HallOfFameEntry* entry;
  int32_t p = 1;

  void Put(uint8_t ch) {
    if (p <= kMaxName) NameAt(entry, p++) = ch;
  }
  void Erase() {
    if (p > 1) NameAt(entry, p--) = ' ';
  }

  // A key of the on-screen keyboard clicked.
  void Click(int32_t key) {
    if (key < 26) {
      Put(static_cast<uint8_t>('A' + key));
    } else if (key == kKeySpaceCode) {
      Put(' ');
    } else if (key == kKeyBackspaceCode) {
      Erase();
    }
    NameAt(entry, p) = kCursorGlyph;
    DrawNameLine(entry);
    PlaySoundEffect(SoundShot);
  }

  // A character typed on the keyboard, shown on the on-screen key it
  // matches until the key is released. Returns it as typed.
  uint8_t Type(uint8_t held) {
    uint8_t ch = held;
    int32_t key = -1;
    if (ch == kCharBackspace) {
      Erase();
      key = kKeyBackspaceCode;
    } else if (ch == kCharReturn) {
      key = kKeyDoneCode;
    } else {
      ch = AsTyped(ch);
      if (static_cast<int8_t>(ch) >= 32) Put(ch);
      key = ScreenKeyOf(ch);
    }
    NameAt(entry, p) = kCursorGlyph;
    if (key != -1) ShowButtonDown(NameKeyboard, key);
    DrawNameLine(entry);
    PlaySoundEffect(key == kKeyBackspaceCode ? SoundExplosion : SoundShot);
    // Compared with the key's own character: Shift changes what is stored,
    // not which key is being held.
    WaitWhileCharHeld(held);
    if (key != -1) ShowButtonUp(NameKeyboard, key);
    ScreenPresent();
    return ch;
  }

  // The cursor goes; the name is stored as 32 characters.
  void Finish() {
    NameAt(entry, p) = ' ';
    entry->nameLength = kMaxName;
  }
};

// The three text columns of one row.
struct Row {
  CountedString place[4];
  CountedString score[8];
  CountedString name[1 + kMaxName];
};

void FormatRow(int32_t r, Row* row) {
  int32_t place = r + 1;
  row->place[0] = 3;
  row->place[1] = static_cast<uint8_t>('0' + place / 10);
  row->place[2] = static_cast<uint8_t>('0' + place % 10);
  row->place[3] = '.';

  // Only a damaged record holds a score outside what the game can reach.
  int32_t s = std::clamp(ScoreOf(HallOfFame[r]), 0, kMaxShownScore);
  CountedString digits[256];
  NumberToCounted(s, digits);
  int32_t n = digits[0];
  row->score[0] = 7;
  std::memset(row->score + 1, '0', 7);
  std::memcpy(row->score + 1 + (7 - n), digits + 1, static_cast<size_t>(n));

  // A damaged record may claim a longer name than the entry holds.
  int32_t length = std::min<int32_t>(HallOfFame[r].nameLength, kMaxName);
  row->name[0] = static_cast<uint8_t>(length);
  std::memcpy(row->name + 1, HallOfFame[r].name, static_cast<size_t>(length));
}

}  // namespace

Status HallOfFameInit() {
  HighlightedEntry = -1;
  ResetHallOfFameCount();
  ResetHallOfFame();
  return S_OK;
}

void HallOfFameShutdown() {
  FreeButtonList(NameKeyboard);
  NameKeyboard = nullptr;
}

namespace {

int32_t resetCount = 0;

void FillDefaults(HallOfFameEntry table[kHallOfFameSize]) {
  CountedString name[256];
  LoadCountedString(kDefaultNameString, name);
  int32_t length = std::min<int32_t>(name[0], kMaxName);
  for (int32_t i = 0; i < kHallOfFameSize; ++i) {
    HallOfFameEntry& e = table[i];
    std::memset(&e, 0, sizeof e);
    SetScore(e, 10000 - 500 * i);
    std::memset(e.name, ' ', kMaxName);
    e.nameLength = static_cast<uint8_t>(length);
    std::memcpy(e.name, name + 1, static_cast<size_t>(length));
  }
}

}  // namespace

void ResetHallOfFame() {
  FillDefaults(HallOfFame);
  ++resetCount;
}

int32_t HallOfFameResetCount() { return resetCount; }

void ResetHallOfFameCount() { resetCount = 0; }

void DefaultHallOfFameImage(uint8_t image[kHallOfFameBytes]) {
  HallOfFameEntry table[kHallOfFameSize];
  FillDefaults(table);
  std::memcpy(image, table, kHallOfFameBytes);
}

void MergeHallOfFameImages(const uint8_t base[kHallOfFameBytes],
                           const uint8_t mine[kHallOfFameBytes],
                           const uint8_t onto[kHallOfFameBytes], uint8_t out[kHallOfFameBytes]) {
  HallOfFameEntry before[kHallOfFameSize], now[kHallOfFameSize], table[kHallOfFameSize];
  std::memcpy(before, base, kHallOfFameBytes);
  std::memcpy(now, mine, kHallOfFameBytes);
  std::memcpy(table, onto, kHallOfFameBytes);
  auto same = [](const HallOfFameEntry& a, const HallOfFameEntry& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  bool matched[kHallOfFameSize] = {};
  for (const HallOfFameEntry& e : now) {
    // An entry `base` already held is not new; each of its entries matches once.
    bool isOld = false;
    for (int32_t k = 0; k < kHallOfFameSize && !isOld; ++k) {
      if (!matched[k] && same(before[k], e)) matched[k] = isOld = true;
    }
    if (isOld) continue;
    int32_t i = 0;
    while (i < kHallOfFameSize && ScoreOf(table[i]) >= ScoreOf(e)) ++i;  // as SubmitScore
    if (i == kHallOfFameSize) continue;
    for (int32_t k = kHallOfFameSize - 2; k >= i; --k) table[k + 1] = table[k];
    table[i] = e;
  }
  std::memcpy(out, table, kHallOfFameBytes);
}

int32_t SubmitScore(int32_t score) {
  int32_t i = 0;
  while (i < kHallOfFameSize && ScoreOf(HallOfFame[i]) >= score) ++i;  // ties stay above
  if (i == kHallOfFameSize) return 0;
  for (int32_t k = kHallOfFameSize - 2; k >= i; --k) HallOfFame[k + 1] = HallOfFame[k];
  EnterName(score, &HallOfFame[i], i);
  SetScore(HallOfFame[i], score);
  HighlightedEntry = i;
  SaveSettings();  // stored at once: a crash or a kill later must not lose the entry
  return 1;
}

void EnterName(int32_t score, HallOfFameEntry* entry, int32_t index) {
  if (!NameKeyboard) BuildNameKeyboard();
  ShowNameEntryScreen(entry);
  // A key still held from the game does not type.
  while (static_cast<int8_t>(FirstKeyChar()) > 0 && !QuitRequested) PumpMessages();

  NameEditor name{entry};
  for (;;) {
    const uint8_t held = FirstKeyChar();
    const int32_t choice = PickButton(NameKeyboard, 0, 0);
    PumpMessages();
    if (choice != -1) name.Click(choice);
    const uint8_t typed = held != 0 ? name.Type(held) : 0;
    if (typed == kCharReturn || choice == kKeyDoneCode || QuitRequested) break;
  }
  name.Finish();
}

void DrawHallOfFame() {
  CountedString heading[256];
  LoadCountedString(kHeadingString, heading);
  PutCountedCentered(heading, 188, 76);

  Row rows[kHallOfFameSize];
  int32_t placeW = 0, scoreW = 0, nameW = 0;
  for (int32_t r = 0; r < kHallOfFameSize; ++r) {
    FormatRow(r, &rows[r]);
    placeW = std::max(placeW, TrimmedWidth(rows[r].place));
    scoreW = std::max(scoreW, TrimmedWidth(rows[r].score));
    nameW = std::max(nameW, TrimmedWidth(rows[r].name));
  }

  int32_t xPlace = (600 - nameW - placeW - scoreW) / 2;
  int32_t xScore = xPlace + placeW + 20;
  int32_t xName = xScore + scoreW + 20;
  for (int32_t r = 0; r < kHallOfFameSize; ++r) {
    int32_t y = 210 + 11 * r;
    auto colour = static_cast<uint8_t>(76 + r);  // magenta to violet
    if (r == HighlightedEntry) {
      PutFrame(Rect{xPlace - 8, y - TextAscent() - 1, xName + nameW + 8, y + TextDescent()},
               colour);
    }
    PutCounted(rows[r].place, xPlace, y, colour, 0);
    PutCounted(rows[r].score, xScore, y, colour, 0);
    PutCounted(rows[r].name, xName, y, colour, 0);
  }
  HighlightedEntry = -1;  // the new entry is outlined once
}

void CopyHallOfFameTo(uint8_t image[kHallOfFameBytes]) {
  std::memcpy(image, HallOfFame, kHallOfFameBytes);
}

void CopyHallOfFameFrom(const uint8_t image[kHallOfFameBytes]) {
  std::memcpy(HallOfFame, image, kHallOfFameBytes);
}
