// The recorder and the player: the program's reads, written down or answered
// from the recording.
#include "platform/replay/replay_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/replay/replay_state.h"

namespace platform::replay {

namespace {

// The game's frame size. FrameOrigin centres it in a window's client area to turn mouse positions
// into frame coordinates and back.
constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;

// The clock at the resolution the game reads it (a sixteenth of a second,
// with the same 32-bit wrap), so that a busy title screen does not write a
// line every millisecond.
uint32_t Sixteenths(uint32_t ms) { return ms * 16u / 1000u; }

// Carried messages other than close and quit, which leaves the keyboard, activation and mouse
// codes. A replay takes these from the recording, so InnerPeek and GetMessage drop the live ones.
bool DeviceInput(uint32_t code) { return CarriedMessage(code) && code != kMsgClose && code != kMsgQuit; }

}  // namespace

// Recording: the lines go to out, which the destructor closes after writing the end line.
ReplayPlatform::ReplayPlatform(std::unique_ptr<Platform> inner, FILE* out)
    : inner_(std::move(inner)), out_(out) {
  SetCurrent(this);
}

// Playing: the backend is told to ignore device input, and reads are answered from the recording.
// path appears only in the messages printed to stderr.
ReplayPlatform::ReplayPlatform(std::unique_ptr<Platform> inner, Recording recording,
                               std::string path)
    : inner_(std::move(inner)), recording_(std::move(recording)), path_(std::move(path)) {
  inner_->IgnoreDeviceInput(true);
  SetCurrent(this);
}

// A recording gets its end line here, stamped with the final frame and read count. A replay that
// is still driving checks that its recording ends here too: the next line must be an end line with
// the same read number, or the replay parts.
ReplayPlatform::~ReplayPlatform() {
  if (recording()) {
    Line end;
    end.kind = Kind::End;
    Write(end);
    std::fclose(out_);
  } else if (driving_ && next_ < recording_.lines.size()) {
    const Line& line = recording_.lines[next_];
    if (line.kind != Kind::End) {
      Diverge("the run ended before its recording did");
    } else if (line.read != reads_) {
      Diverge("the run ended after " + std::to_string(reads_) + " reads, its recording after " +
              std::to_string(line.read));
    }
  }
  NoteFrames(frame_);
  SetCurrent(nullptr);
  inner_.reset();
}

// --- Recording and playing ----------------------------------------------------

void ReplayPlatform::Write(Line line) {
  // The frame and read number always come from the current counters. The clock is the backend's
  // current time, except on clock lines, which carry the value TickCount read.
  line.frame = frame_;
  line.read = reads_;
  if (line.kind != Kind::Clock) line.ms = inner_->TickCount();
  std::string text = Format(line);
  text += '\n';
  // Flushed line by line: a run that crashes leaves a playable prefix.
  std::fputs(text.c_str(), out_);
  std::fflush(out_);
}

// Counts the read whether or not a recording is driving, so read numbers line up with the ones
// written while recording. It returns the next line only when that line's read number is this read
// and its kind is one of kinds. A later read number means the value did not change at this read,
// and the caller keeps what it had: with lines at reads 3 and 7, reads 4 to 6 return null.
// required marks reads that always write a line, such as store and check, where that gap is a
// divergence.
const Line* ReplayPlatform::NextRead(std::initializer_list<Kind> kinds, bool required) {
  ++reads_;
  if (!driving_) return nullptr;
  // Running out of lines before an end line means the recording was cut short. Playback stops and
  // the program is asked to close.
  if (next_ >= recording_.lines.size()) {
    std::fprintf(stderr,
                 "zentrova: %s: the recording stops at frame %lld (its run did not finish); "
                 "closing\n",
                 path_.c_str(), static_cast<long long>(frame_));
    StopDriving();
    inner_->RequestClose();
    return nullptr;
  }
  const Line& line = recording_.lines[next_];
  // Past an end line's read number, the run is making reads its recording never made.
  if (line.kind == Kind::End && reads_ > line.read) {
    Diverge(std::string("the run goes on after its recording ended (a ") + KindName(*kinds.begin()) +
            " read)");
    return nullptr;
  }
  if (line.read != reads_ || line.kind == Kind::End) {
    if (required) Diverge(std::string("the recording has no answer for a ") +
                          KindName(*kinds.begin()) + " read");
    return nullptr;
  }
  if (std::find(kinds.begin(), kinds.end(), line.kind) == kinds.end()) {
    Diverge(std::string("the recording has a ") + KindName(line.kind) + " line where the run reads " +
            KindName(*kinds.begin()));
    return nullptr;
  }
  // The line is consumed only after every check passes, and the backend's clock is then brought up
  // to the line's ms.
  ++next_;
  AlignClock(line.ms);
  return &line;
}

// Runs at most once, because StopDriving clears driving_ and later calls return at the top. The
// line reported is the next unconsumed one, or the last line if all have been consumed.
void ReplayPlatform::Diverge(const std::string& why) {
  if (!driving_) return;
  int32_t fileLine = 0;
  if (next_ < recording_.lines.size()) fileLine = recording_.lines[next_].fileLine;
  else if (!recording_.lines.empty()) fileLine = recording_.lines.back().fileLine;
  std::fprintf(stderr,
               "zentrova: %s: the replay parts from its recording at frame %lld (line %d): %s\n",
               path_.c_str(), static_cast<long long>(frame_), fileLine, why.c_str());
  NoteDiverged();
  StopDriving();
  inner_->RequestClose();
}

// Clearing the held keys and both joystick flags means that after playback stops, the program
// reads no keys held and no joystick, since NextRead returns null from then on.
void ReplayPlatform::StopDriving() {
  driving_ = false;
  std::memset(keys_, 0, sizeof keys_);
  joyPresent_ = joyCapsPresent_ = false;
}

// Playing: the backend's clock is brought to where the recording's was, so
// that a headless replay presents, mixes and takes its shots at the same
// moments, and a replay in a window keeps the recording's pace.
void ReplayPlatform::AlignClock(uint32_t ms) {
  // Busy-waits on the backend's clock. Messages that arrive meanwhile are kept in held_, in order,
  // for PeekMessage and GetMessage to hand out after the recorded ones. The loop also ends if the
  // player closes the replay, because InnerPeek then stops driving.
  while (driving_ && inner_->TickCount() < ms) {
    Message m;
    if (InnerPeek(&m)) held_.push_back(m);
  }
}

bool ReplayPlatform::InnerPeek(Message* message) {
  for (;;) {
    if (!inner_->PeekMessage(message)) return false;
    const uint32_t code = message->message;
    // This applies only while driving: a close then ends playback and still reaches the program.
    // Once playback has stopped, a close passes through as an ordinary message.
    if (code == kMsgClose && driving_) {
      // The one input a replay takes: the player closing it.
      StopDriving();
      return true;
    }
    if (DeviceInput(code)) continue;
    // The program's own quit is in the recording, at the read it came on.
    if (code == kMsgQuit && driving_) continue;
    return true;
  }
}

// Window ordinals are 1-based positions in windows_. 0 stands both for no window and for a handle
// not in the list.
int32_t ReplayPlatform::Ordinal(WindowHandle window) const {
  if (window == 0) return 0;
  auto it = std::find(windows_.begin(), windows_.end(), window);
  return it == windows_.end() ? 0 : static_cast<int32_t>(it - windows_.begin()) + 1;
}

// Out-of-range ordinals, 0 included, give a null handle.
WindowHandle ReplayPlatform::HandleOf(int32_t ordinal) const {
  if (ordinal < 1 || static_cast<size_t>(ordinal) > windows_.size()) return 0;
  return windows_[static_cast<size_t>(ordinal) - 1];
}

// Where the game's frame sits in a window: centred in its client area.
Point ReplayPlatform::FrameOrigin(WindowHandle window) {
  Rect client;
  if (!window || !inner_->GetClientRect(window, &client)) return Point{};
  // For an 800 by 600 client area the origin is (80, 60). A null window or a failed lookup gives
  // (0, 0), and a client area smaller than the frame gives a negative origin.
  return Point{(client.Width() - kFrameWidth) / 2, (client.Height() - kFrameHeight) / 2};
}

// Only carried messages become lines. Mouse positions are stored relative to the frame: a click at
// client (400, 300) in an 800 by 600 window is written as (320, 240) and lands on the same spot in
// a window of another size. Other messages keep lParam cut to 32 bits, the range ParseArgs
// accepts.
void ReplayPlatform::RecordMessage(const Message& message) {
  if (!CarriedMessage(message.message)) return;
  Line line;
  line.window = Ordinal(message.window);
  line.code = message.message;
  line.wParam = message.wParam;
  if (MouseMessage(message.message)) {
    line.kind = Kind::Mouse;
    Point origin = FrameOrigin(message.window);
    line.x = LowWord(message.lParam) - origin.x;
    line.y = HighWord(message.lParam) - origin.y;
  } else {
    line.kind = Kind::Message;
    line.lParam = static_cast<int32_t>(message.lParam);
  }
  Write(line);
}

// Inverse of RecordMessage. The ordinal becomes a handle from this run's windows_ (null if there
// is no such window), and mouse coordinates are shifted back by this window's frame origin.
Message ReplayPlatform::Rebuild(const Line& line) {
  Message m;
  m.window = HandleOf(line.window);
  m.message = line.code;
  m.wParam = static_cast<uintptr_t>(line.wParam);
  if (line.kind == Kind::Mouse) {
    Point origin = FrameOrigin(m.window);
    m.lParam = PackPoint(line.x + origin.x, line.y + origin.y);
  } else {
    m.lParam = static_cast<intptr_t>(line.lParam);
  }
  return m;
}

// Recording counts the check as a read and writes its frame of play and state. Playing requires a
// check line at this read; any difference in the frame of play or in any state value parts the
// replay, with both states listed.
void ReplayPlatform::Check(int64_t playFrame, std::initializer_list<int32_t> state) {
  if (recording()) {
    ++reads_;
    Line line;
    line.kind = Kind::Check;
    line.a = playFrame;
    line.numbers.assign(state.begin(), state.end());
    Write(line);
    return;
  }
  const Line* line = NextRead({Kind::Check}, true);
  if (!line) return;
  std::vector<int32_t> now(state.begin(), state.end());
  if (line->a != playFrame || line->numbers != now) {
    auto list = [](const std::vector<int32_t>& v) {
      std::string s;
      for (int32_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
      return s;
    };
    Diverge("frame of play " + std::to_string(playFrame) + " has the state " + list(now) +
            ", the recording's frame of play " + std::to_string(line->a) + " had " +
            list(line->numbers));
  }
}

// --- The reads --------------------------------------------------------------------

uint32_t ReplayPlatform::TickCount() {
  // Recording: every call is a read, but a clock line is written only when the sixteenth changes.
  // Sixteenths(1000) and Sixteenths(1062) are both 16, while Sixteenths(1063) is 17. The raw
  // milliseconds are returned either way.
  if (recording()) {
    const uint32_t now = inner_->TickCount();
    ++reads_;
    if (!clockKnown_ || Sixteenths(now) != Sixteenths(clock_)) {
      Line line;
      line.kind = Kind::Clock;
      line.ms = now;
      Write(line);
      clock_ = now;
      clockKnown_ = true;
    }
    return now;
  }
  // Playing: a clock line sets clock_; otherwise the last recorded value stands. Once playback has
  // stopped the backend's clock takes over, but it never pulls the returned value below the last
  // one.
  if (const Line* line = NextRead({Kind::Clock})) clock_ = line->ms;
  if (!driving_) clock_ = std::max(clock_, inner_->TickCount());
  return clock_;
}

bool ReplayPlatform::PeekMessage(Message* message) {
  if (recording()) {
    ++reads_;
    bool got = inner_->PeekMessage(message);
    if (got) RecordMessage(*message);
    return got;
  }
  // Order on playback: first a recorded message due at this read, then messages held while
  // aligning the clock, then the backend's own messages, filtered by InnerPeek.
  if (const Line* line = NextRead({Kind::Message, Kind::Mouse})) {
    *message = Rebuild(*line);
    return true;
  }
  if (!held_.empty()) {
    *message = held_.front();
    held_.pop_front();
    return true;
  }
  return InnerPeek(message);
}

bool ReplayPlatform::GetMessage(Message* message) {
  if (recording()) {
    ++reads_;
    // RecordMessage sees every result, including the quit that makes GetMessage return false; it
    // writes only carried messages.
    bool more = inner_->GetMessage(message);
    RecordMessage(*message);
    return more;
  }
  // NextRead is called only while driving. A recorded quit ends the program's loop just as the
  // backend's quit would.
  if (driving_) {
    if (const Line* line = NextRead({Kind::Message, Kind::Mouse})) {
      *message = Rebuild(*line);
      return message->message != kMsgQuit;
    }
  }
  if (!held_.empty()) {
    *message = held_.front();
    held_.pop_front();
    return message->message != kMsgQuit;
  }
  if (driving_) {
    // The recording's wait ended with something it does not carry (a
    // repaint): nothing for the program to do.
    *message = Message{};
    // Message{} has window 0 and code 0, which DispatchMessage drops.
    return true;
  }
  // After playback has stopped, this waits on the backend and skips device input until some other
  // message arrives.
  for (;;) {
    bool more = inner_->GetMessage(message);
    if (!DeviceInput(message->message)) return more;
  }
}

void ReplayPlatform::GetKeyboardState(uint8_t state[256]) {
  if (recording()) {
    uint8_t raw[256];
    inner_->GetKeyboardState(raw);
    ++reads_;
    // The game looks at bit 7 only; the rest is never recorded nor passed on.
    uint8_t now[256];
    for (int i = 0; i < 256; ++i) now[i] = raw[i] & 0x80;
    // A keys line is written only when the set of held keys differs from the last set written. It
    // lists codes 1 to 255 and skips code 0, which ParseArgs would reject.
    if (std::memcmp(now, keys_, sizeof now) != 0) {
      Line line;
      line.kind = Kind::Keys;
      for (int i = 1; i < 256; ++i)
        if (now[i]) line.numbers.push_back(i);
      Write(line);
      std::memcpy(keys_, now, sizeof keys_);
    }
  } else if (const Line* line = NextRead({Kind::Keys})) {
    // A keys line replaces the whole set; with no line at this read, the previous set stands.
    // Either way keys_ is what the program receives.
    std::memset(keys_, 0, sizeof keys_);
    for (int32_t code : line->numbers) keys_[code] = 0x80;
  }
  std::memcpy(state, keys_, sizeof keys_);
}

bool ReplayPlatform::AsyncKeyDown(int32_t virtualKey) {
  if (recording()) {
    bool down = inner_->AsyncKeyDown(virtualKey);
    ++reads_;
    // Only a key found down is written. On playback, no line at this read means the key is up, and
    // a line for another key parts the replay.
    if (down) {
      Line line;
      line.kind = Kind::Async;
      line.a = virtualKey;
      Write(line);
    }
    return down;
  }
  const Line* line = NextRead({Kind::Async});
  if (!line) return false;
  if (line->a != virtualKey) {
    Diverge("the run asks for key " + std::to_string(virtualKey) + ", the recording for key " +
            std::to_string(line->a));
    return false;
  }
  return true;
}

bool ReplayPlatform::JoystickGetCaps(JoystickCaps* caps) {
  if (recording()) {
    JoystickCaps now;
    bool present = inner_->JoystickGetCaps(&now);
    ++reads_;
    // A caps line is written on the first read, when presence changes, or when xMin or xMax
    // changes. Only those two values are compared and written.
    if (!joyCapsKnown_ || present != joyCapsPresent_ ||
        (present && (now.xMin != joyCaps_.xMin || now.xMax != joyCaps_.xMax))) {
      Line line;
      line.kind = Kind::JoyCaps;
      line.present = present;
      line.a = now.xMin;
      line.b = now.xMax;
      Write(line);
    }
    joyCapsKnown_ = true;
    joyCapsPresent_ = present;
    if (present) joyCaps_ = now;
  } else if (const Line* line = NextRead({Kind::JoyCaps})) {
    joyCapsPresent_ = line->present;
    joyCaps_ = JoystickCaps{static_cast<uint32_t>(line->a), static_cast<uint32_t>(line->b)};
  }
  // With no joystick present, *caps is left as it was.
  if (joyCapsPresent_) *caps = joyCaps_;
  return joyCapsPresent_;
}

bool ReplayPlatform::JoystickGetPosition(JoystickPosition* position) {
  if (recording()) {
    JoystickPosition now;
    bool present = inner_->JoystickGetPosition(&now);
    ++reads_;
    // As with the caps: a line is written on the first read or when presence, x, y or buttons
    // change. On playback, no line keeps the last position.
    if (!joyKnown_ || present != joyPresent_ ||
        (present && (now.x != joy_.x || now.y != joy_.y || now.buttons != joy_.buttons))) {
      Line line;
      line.kind = Kind::Joy;
      line.present = present;
      line.a = now.x;
      line.b = now.y;
      line.c = now.buttons;
      Write(line);
    }
    joyKnown_ = true;
    joyPresent_ = present;
    if (present) joy_ = now;
  } else if (const Line* line = NextRead({Kind::Joy})) {
    joyPresent_ = line->present;
    joy_ = JoystickPosition{static_cast<uint32_t>(line->a), static_cast<uint32_t>(line->b),
                            static_cast<uint32_t>(line->c)};
  }
  if (joyPresent_) *position = joy_;
  return joyPresent_;
}

int32_t ReplayPlatform::StoreRead(const std::string& keyPath, const std::string& valueName,
                                  std::vector<uint8_t>* data) {
  // Every store read writes a line, found or not, which is why playback requires one at each read.
  // present is status >= 0; the failure status itself is not kept, and playback answers a missing
  // value with kErrNotFound.
  if (recording()) {
    int32_t status = inner_->StoreRead(keyPath, valueName, data);
    ++reads_;
    Line line;
    line.kind = Kind::Store;
    line.key = keyPath;
    line.value = valueName;
    line.present = status >= 0;
    if (line.present) line.data = *data;
    Write(line);
    return status;
  }
  // A replay starts from the store the recording started from, never the
  // player's.
  const Line* line = NextRead({Kind::Store}, true);
  if (!line) return E_FAIL;
  // The key path and value name must match the recording's; otherwise the replay parts and the
  // read fails with E_FAIL.
  if (line->key != keyPath || line->value != valueName) {
    Diverge("the run reads " + keyPath + "/" + valueName + " from the store, the recording " +
            line->key + "/" + line->value);
    return E_FAIL;
  }
  if (!line->present) return kErrNotFound;
  *data = line->data;
  return S_OK;
}

int32_t ReplayPlatform::StoreWrite(const std::string& keyPath, const std::string& valueName,
                                   const uint8_t* data, size_t size) {
  if (recording()) return inner_->StoreWrite(keyPath, valueName, data, size);
  return S_OK;  // a replay never writes the player's settings or Hall of Fame
}

int32_t ReplayPlatform::StoreUpdate(const std::string& keyPath, const std::string& valueName,
                                    const StoreMerge& merge) {
  if (recording()) return inner_->StoreUpdate(keyPath, valueName, merge);
  return S_OK;  // as StoreWrite: nothing reaches the player's store
}

}  // namespace platform::replay
