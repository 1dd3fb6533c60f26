// The headless backend and its control for tests: the simulated desktop
// with the file store and a run's audio capture.
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/dialogs/dialog_manager.h"
#include "platform/headless/wav_writer.h"
#include "platform/port/close_signals.h"

namespace platform::headless {

namespace {

class HeadlessBackend;
// The backend the control functions act on: the one started last, while it
// lives.
HeadlessBackend* gCurrent = nullptr;

// A simulated::Desktop that also owns the file store and an optional WAV stream. The constructor
// points gCurrent at it, so the free control functions below reach it through Hp().
class HeadlessBackend final : public simulated::Desktop {
 public:
  HeadlessBackend(const Options& options, bool closeAtScriptEnd)
      : Desktop(options, closeAtScriptEnd) {
    // The store is a member, so the pointer stays valid exactly as long as this backend does.
    services_.store = &store_;
    // The newest backend replaces any earlier one as the target of the control functions.
    gCurrent = this;
  }
  ~HeadlessBackend() override {
    // Only a backend that installed the close signals restores them.
    if (closeSignals_) RestoreCloseSignals();
    // gCurrent is cleared only when it still points here, so destroying an older backend after a
    // newer one started leaves the newer one reachable.
    if (gCurrent == this) gCurrent = nullptr;
  }

  // A command-line run closes on SIGINT, SIGTERM and SIGHUP as on a
  // script's `close`, so the record is saved and the run ends well.
  void TakeCloseSignals() {
    InstallCloseSignals();
    // Its result is ignored here, so nothing reported at this point leads to RequestClose. Only
    // the calls from TakeOutsideRequests act on later requests.
    TakeCloseRequest();
    closeSignals_ = true;
  }

  // The new writer replaces wav_ only after Open succeeds, so a failed open leaves any earlier
  // stream in place and returns Open's message.
  bool StreamWav(const std::string& path, std::string* error, uint64_t maxSamples) {
    auto wav = std::make_unique<WavWriter>(maxSamples);
    if (!wav->Open(path, error)) return false;
    wav_ = std::move(wav);
    return true;
  }

  // The WAV stream is closed before the shot error is checked, so its header is finished even when
  // a shot failed. A shot error wins over a WAV error in `error`. Because wav_ is reset, a second
  // call sees no stream and only repeats any shot error.
  bool FinishOutputs(std::string* error) override {
    std::string wavError;
    // With no stream open, the WAV side counts as a success.
    const bool wavOk = !wav_ || wav_->Close(&wavError);
    wav_.reset();
    if (!ShotError().empty()) {
      *error = ShotError();
      return false;
    }
    if (!wavOk) *error = wavError;
    return wavOk;
  }

 protected:
  // Turns a close request picked up from the installed close signals into RequestClose, the same
  // call the Close control function makes.
  void TakeOutsideRequests() override {
    if (TakeCloseRequest()) RequestClose();
  }
  // With no stream open, the mixed samples are dropped here.
  void Mixed(const uint8_t* samples, size_t count) override {
    if (wav_) wav_->Append(samples, count);
  }
  // Silence arrives as a count, so it is handed on to the writer without building a sample block
  // here.
  void MixedSilence(uint64_t count) override {
    if (wav_) wav_->AppendSilence(count);
  }

 private:
  StoreOf store_ = SystemStore();
  std::unique_ptr<WavWriter> wav_;
  bool closeSignals_ = false;
};

}  // namespace

// For example, --max-frames 500 makes closeAtScriptEnd false, and so does a non-empty playPath.
// With neither set, the run closes once its script has been applied.
std::unique_ptr<Backend> Create(const Options& options, std::string* error) {
  // A run from the command line always ends: with --max-frames after that
  // many frames, otherwise when its script (possibly empty) has been played.
  // A replay ends the run itself, so its script (shots) may end first.
  auto backend =
      std::make_unique<HeadlessBackend>(options, options.maxFrames < 0 && options.playPath.empty());
  // The mix goes to the capture file as it is made, or nowhere.
  backend->KeepMix(false);
  // Every command-line run takes the close signals, and the destructor gives them back.
  backend->TakeCloseSignals();
  if (options.script) backend->SetScript(*options.script);
  // On failure the unique_ptr destroys the backend, which restores the signals and clears gCurrent
  // before null is returned.
  if (!options.audioOut.empty() &&
      !backend->StreamWav(options.audioOut, error, WavWriter::kMaxSamples))
    return nullptr;
  return backend;
}

// Unlike Create, this never takes the close signals, never sets a script or a stream, and keeps
// the mix. It always returns true and leaves `error` untouched.
bool Start(const Options& options, std::string* error) {
  auto backend = std::make_unique<HeadlessBackend>(options, false);
  backend->KeepMix(true);
  SetCurrentPortOptions(options.port);
  Install(std::move(backend));
  return true;
}

// --- Control API -------------------------------------------------------------------------

namespace {
// Aborts with a message instead of dereferencing null when no backend is alive.
HeadlessBackend& Hp() {
  if (!gCurrent) {
    std::fprintf(stderr, "headless: control used before platform::headless::Start\n");
    std::abort();
  }
  return *gCurrent;
}
}  // namespace

bool LoadScript(const std::string& text, std::string* error) { return Hp().LoadScript(text, error); }
bool ScriptFinished() { return Hp().ScriptFinished(); }
void KeyEvent(int32_t virtualKey, bool down) { Hp().KeyEvent(virtualKey, down); }
void MouseMove(int32_t clientX, int32_t clientY) { Hp().MouseMoveClient(clientX, clientY); }
// The left button is button key 1, as in the script's mouse commands.
void MouseButton(bool down) { Hp().MouseButtonEvent(1, down); }
void MouseButtonEvent(int32_t buttonKey, bool down) { Hp().MouseButtonEvent(buttonKey, down); }
void JoystickPlug(bool plugged) { Hp().JoyPlug(plugged); }
void JoystickX(uint32_t raw) { Hp().JoyX(raw); }
void JoystickButton(int32_t button, bool down) { Hp().JoyButton(button, down); }
void Activate(bool active) { Hp().SetAppActive(active); }
void Close() { Hp().RequestClose(); }
uint64_t Now() { return Hp().Now(); }
// The advance is relative to the current clock: if Now() is 500, AdvanceClock(250) moves the clock
// to 750.
void AdvanceClock(uint64_t ms) { Hp().AdvanceTo(Hp().Now() + ms); }
int64_t FramesPresented() { return Hp().Frames(); }
bool CloseRequested() { return Hp().CloseRequested(); }
// The trailing arguments are unused by a click and passed as 0.
void DialogClick(int32_t id) { Hp().QueueDialogAction(simulated::ScriptOp::DialogClick, id, 0, 0); }
void DialogCheck(int32_t id, bool checked) {
  // The bool is passed on as 1 or 0, the same values as the script's "dialog check ID 0|1".
  Hp().QueueDialogAction(simulated::ScriptOp::DialogCheck, id, checked, 0);
}
void DialogSelect(int32_t id, int32_t index) {
  Hp().QueueDialogAction(simulated::ScriptOp::DialogSelect, id, index, 0);
}
void AnswerMessageBox(int32_t answer) { Hp().QueueAnswer(answer); }
int32_t OpenDialogCount() { return static_cast<int32_t>(Hp().DialogState().Dialogs().size()); }
DialogHandle TopDialog() {
  LiveDialog* d = Hp().DialogState().Top();
  return d ? d->handle : 0;
}
const std::vector<MessageBoxRecord>& MessageBoxes() { return Hp().MessageBoxLog(); }
WindowHandle MainWindow() { return Hp().MainWindow(); }
WindowHandle ActiveWindow() { return Hp().ActiveWindowHandle(); }
bool AppActive() { return Hp().AppActive(); }
Rect ClipRect() { return Hp().CursorClip(); }
int32_t CursorCounter() { return Hp().CursorCounter(); }
std::vector<uint8_t> FrameValues() { return Hp().FrameValues(); }
std::vector<uint8_t> FrameRgb() { return Hp().FrameRgb(); }
bool WriteFramePng(const std::string& path, std::string* error) {
  return Hp().WriteFramePng(path, error);
}
PaletteEntry SlotColour(int32_t slot) { return Hp().SlotColour(slot); }
Rect DesktopRect() { return Rect{0, 0, Hp().ScreenWidth(), Hp().ScreenHeight()}; }
Point FrameOrigin() { return Hp().FrameOrigin(); }
std::vector<uint8_t> ScreenValues() { return Hp().ScreenValues(); }
void LoseSurfaces() { Hp().LoseSurfaces(); }
void SetDevicesAvailable(bool screen, bool sound) { Hp().SetDevicesAvailable(screen, sound); }
const std::vector<uint8_t>& MixedAudio() { return Hp().Mix(); }
bool WriteWav(const std::string& path, std::string* error) {
  // Writes the whole kept mix as a new file in one go, independent of any stream opened by
  // StreamAudioOut.
  return WriteWavFile(path, Hp().Mix(), error);
}
void KeepMixedAudio(bool keep) { Hp().KeepMix(keep); }
bool StreamAudioOut(const std::string& path, std::string* error, uint64_t maxSamples) {
  return Hp().StreamWav(path, error, maxSamples);
}

bool FinishOutputs(std::string* error) { return Hp().FinishOutputs(error); }

}  // namespace platform::headless
