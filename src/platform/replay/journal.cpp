// The recorder and the player: the program's reads, written down or answered
// from the recording.
#include "platform/replay/journal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/port/files.h"
#include "platform/replay/replay_state.h"
#include "platform/windowing/window_registry.h"

namespace platform::replay {

namespace {

constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;

// The clock at the resolution the game reads it (a sixteenth of a second,
// with the same 32-bit wrap), so that a busy title screen does not write a
// line every millisecond.
uint32_t Sixteenths(uint32_t ms) { return ms * 16u / 1000u; }

bool DeviceInput(uint32_t code) { return CarriedMessage(code) && code != kMsgClose && code != kMsgQuit; }

}  // namespace

Journal::Journal(std::unique_ptr<Backend> inner)
    : DialogService(inner->Services().Dialogs()),
      inner_(std::move(inner)),
      in_(inner_->Services()),
      blanksAtStart_(VerticalBlanks()) {
  services_ = in_;
  services_.clock = this;
  services_.queue = this;
  services_.input = this;
  services_.store = this;
  services_.dialogs = this;
  SetCurrent(this);
}

Journal::Journal(std::unique_ptr<Backend> inner, FILE* out) : Journal(std::move(inner)) {
  out_ = out;
  const off_t at = ::lseek(fileno(out), 0, SEEK_CUR);
  written_ = at > 0 ? at : 0;
  WatchWindowProcs(WatchWindowProc);
}

Journal::Journal(std::unique_ptr<Backend> inner, Recording recording, std::string path)
    : Journal(std::move(inner)) {
  recording_ = std::move(recording);
  path_ = std::move(path);
  in_.Input().IgnoreDeviceInput(true);
}

int64_t Journal::Frame() const { return VerticalBlanks() - blanksAtStart_; }

Journal::~Journal() {
  if (recording()) {
    Line end;
    end.kind = Kind::End;
    Write(end);
    if (std::fclose(out_) != 0) NoteRecordingFailed(errno);
  } else if (driving_ && next_ < recording_.lines.size()) {
    const Line& line = recording_.lines[next_];
    if (line.kind != Kind::End) {
      Diverge("the run ended before its recording did");
    } else if (line.read != reads_) {
      Diverge("the run ended after " + std::to_string(reads_) + " reads, its recording after " +
              std::to_string(line.read));
    }
  }
  NoteFrames(Frame());
  if (recording()) WatchWindowProcs(nullptr);
  SetCurrent(nullptr);
  inner_.reset();
}

// --- Recording and playing ----------------------------------------------------

void Journal::Write(Line line) {
  line.frame = Frame();
  line.read = reads_;
  if (line.kind != Kind::Clock) line.ms = in_.Clock().TickCount();
  if (RecordingFailed()) return;
  std::string text = Format(line);
  text += '\n';
  // Written line by line: a run that crashes leaves a playable prefix, and
  // one that runs out of room cuts off the line it could not finish.
  const int fd = fileno(out_);
  if (!WriteAll(fd, text.data(), text.size())) {
    const int error = errno;
    if (::ftruncate(fd, written_) != 0) {
      // A device or a pipe keeps what it took.
    }
    NoteRecordingFailed(error);
    return;
  }
  written_ += static_cast<off_t>(text.size());
}

const Line* Journal::NextRead(std::initializer_list<Kind> kinds, bool required) {
  ++reads_;
  if (!driving_) return nullptr;
  if (next_ >= recording_.lines.size()) {
    std::fprintf(stderr,
                 "zentrova: %s: the recording stops at frame %lld (its run did not finish); "
                 "closing\n",
                 path_.c_str(), static_cast<long long>(Frame()));
    StopDriving();
    in_.Queue().RequestClose();
    return nullptr;
  }
  const Line& line = recording_.lines[next_];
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
  ++next_;
  AlignClock(line.ms);
  return &line;
}

void Journal::Diverge(const std::string& why) {
  if (!driving_) return;
  int32_t fileLine = 0;
  if (next_ < recording_.lines.size()) fileLine = recording_.lines[next_].fileLine;
  else if (!recording_.lines.empty()) fileLine = recording_.lines.back().fileLine;
  std::fprintf(stderr,
               "zentrova: %s: the replay parts from its recording at frame %lld (line %d): %s\n",
               path_.c_str(), static_cast<long long>(Frame()), fileLine, why.c_str());
  NoteDiverged();
  StopDriving();
  in_.Queue().RequestClose();
}

void Journal::StopDriving() {
  driving_ = false;
  std::memset(keys_, 0, sizeof keys_);
  joy_.present = joyCaps_.present = false;
}

// Playing: the backend's clock is brought to where the recording's was, so
// that a headless replay presents, mixes and takes its shots at the same
// moments, and a replay in a window keeps the recording's pace.
void Journal::AlignClock(uint32_t ms) {
  while (driving_ && in_.Clock().TickCount() < ms) {
    Message m;
    if (InnerPeek(&m)) held_.push_back(m);
  }
}

bool Journal::InnerPeek(Message* message) {
  for (;;) {
    if (!in_.Queue().PeekMessage(message)) return false;
    const uint32_t code = message->message;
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

namespace {

// A window by the order the program made it in (kFirstWindow): the same on
// every backend, 0 for none.
int32_t Ordinal(WindowHandle window) {
  return window >= kFirstWindow ? static_cast<int32_t>(window - kFirstWindow) + 1 : 0;
}

WindowHandle HandleOf(int32_t ordinal) {
  return ordinal >= 1 ? kFirstWindow + static_cast<WindowHandle>(ordinal - 1) : 0;
}

}  // namespace

// Where the game's frame sits in a window: centred in its client area.
Point Journal::FrameOrigin(WindowHandle window) {
  Rect client;
  if (!window || !in_.Windows().GetClientRect(window, &client)) return Point{};
  return Point{(client.Width() - kFrameWidth) / 2, (client.Height() - kFrameHeight) / 2};
}

void Journal::RecordMessage(const Message& message) {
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

Message Journal::Rebuild(const Line& line) {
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

void Journal::Check(int64_t playFrame, std::initializer_list<int32_t> state) {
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

uint32_t Journal::TickCount() {
  if (recording()) {
    const uint32_t now = in_.Clock().TickCount();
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
  if (const Line* line = NextRead({Kind::Clock})) clock_ = line->ms;
  if (!driving_) clock_ = std::max(clock_, in_.Clock().TickCount());
  return clock_;
}

bool Journal::PeekMessage(Message* message) {
  if (recording()) {
    ++reads_;
    bool got = in_.Queue().PeekMessage(message);
    if (got) RecordMessage(*message);
    return got;
  }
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

bool Journal::GetMessage(Message* message) {
  if (recording()) {
    ++reads_;
    bool more = in_.Queue().GetMessage(message);
    RecordMessage(*message);
    return more;
  }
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
    return true;
  }
  for (;;) {
    bool more = in_.Queue().GetMessage(message);
    if (!DeviceInput(message->message)) return more;
  }
}

void Journal::GetKeyboardState(uint8_t state[256]) {
  if (recording()) {
    uint8_t raw[256];
    in_.Input().GetKeyboardState(raw);
    ++reads_;
    // The game looks at bit 7 only; the rest is never recorded nor passed on.
    uint8_t now[256];
    for (int i = 0; i < 256; ++i) now[i] = raw[i] & 0x80;
    if (std::memcmp(now, keys_, sizeof now) != 0) {
      Line line;
      line.kind = Kind::Keys;
      for (int i = 1; i < 256; ++i)
        if (now[i]) line.numbers.push_back(i);
      Write(line);
      std::memcpy(keys_, now, sizeof keys_);
    }
  } else if (const Line* line = NextRead({Kind::Keys})) {
    std::memset(keys_, 0, sizeof keys_);
    for (int32_t code : line->numbers) keys_[code] = 0x80;
  }
  std::memcpy(state, keys_, sizeof keys_);
}

bool Journal::AsyncKeyDown(int32_t virtualKey) {
  if (recording()) {
    bool down = in_.Input().AsyncKeyDown(virtualKey);
    ++reads_;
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

// Recording, the reading is written when its presence or numbers changed;
// playing, a line of its kind replaces what it gives.
bool Journal::Journaled(Kind kind, Reading* last, const Reading& now) {
  if (recording()) {
    ++reads_;
    if (!last->known || now.present != last->present ||
        (now.present && (now.a != last->a || now.b != last->b || now.c != last->c))) {
      Line line;
      line.kind = kind;
      line.present = now.present;
      line.a = now.a;
      line.b = now.b;
      line.c = now.c;
      Write(line);
    }
    last->known = true;
    last->present = now.present;
    if (now.present) last->a = now.a, last->b = now.b, last->c = now.c;
  } else if (const Line* line = NextRead({kind})) {
    last->present = line->present;
    last->a = line->a, last->b = line->b, last->c = line->c;
  }
  return last->present;
}

bool Journal::JoystickGetCaps(JoystickCaps* caps) {
  Reading now;
  if (recording()) {
    JoystickCaps c;
    now.present = in_.Input().JoystickGetCaps(&c);
    now.a = c.xMin, now.b = c.xMax;
  }
  if (!Journaled(Kind::JoyCaps, &joyCaps_, now)) return false;
  *caps = JoystickCaps{static_cast<uint32_t>(joyCaps_.a), static_cast<uint32_t>(joyCaps_.b)};
  return true;
}

bool Journal::JoystickGetPosition(JoystickPosition* position) {
  Reading now;
  if (recording()) {
    JoystickPosition p;
    now.present = in_.Input().JoystickGetPosition(&p);
    now.a = p.x, now.b = p.y, now.c = p.buttons;
  }
  if (!Journaled(Kind::Joy, &joy_, now)) return false;
  *position = JoystickPosition{static_cast<uint32_t>(joy_.a), static_cast<uint32_t>(joy_.b),
                               static_cast<uint32_t>(joy_.c)};
  return true;
}

int32_t Journal::StoreRead(const std::string& keyPath, const std::string& valueName,
                                  std::vector<uint8_t>* data) {
  if (recording()) {
    int32_t status = in_.Store().StoreRead(keyPath, valueName, data);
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
  if (line->key != keyPath || line->value != valueName) {
    Diverge("the run reads " + keyPath + "/" + valueName + " from the store, the recording " +
            line->key + "/" + line->value);
    return E_FAIL;
  }
  if (!line->present) return kErrNotFound;
  *data = line->data;
  return S_OK;
}

int32_t Journal::StoreWrite(const std::string& keyPath, const std::string& valueName,
                                   const uint8_t* data, size_t size) {
  if (recording()) return in_.Store().StoreWrite(keyPath, valueName, data, size);
  return S_OK;  // a replay never writes the player's settings or Hall of Fame
}

int32_t Journal::StoreUpdate(const std::string& keyPath, const std::string& valueName,
                                    const StoreMerge& merge) {
  if (recording()) return in_.Store().StoreUpdate(keyPath, valueName, merge);
  return S_OK;  // as StoreWrite: nothing reaches the player's store
}

// A replay leaves the player's pointer where it is and free.
bool Journal::ClipCursor(const Rect* screenRect) {
  return recording() ? in_.Input().ClipCursor(screenRect) : true;
}

bool Journal::SetCursorPos(int32_t x, int32_t y) {
  return recording() ? in_.Input().SetCursorPos(x, y) : true;
}

}  // namespace platform::replay
