/*
 * Plays the mixer's voices through waveOut. Open queues kBlocks silent blocks with event callbacks
 * and starts a worker thread. That thread wakes on the event, mixes the voices into each block the
 * device has finished and queues it again. Add, Remove, Lock and Unlock guard the voice list with
 * the same mutex the mix takes. Close stops the thread before it resets and closes the device.
 */
#include "platform/win32/audio_output.h"

// clang-format off
#include "platform/win32/win32.h"
#include <mmsystem.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/port/port_options.h"
#include "platform/sound/sound_mixer.h"

namespace platform::win32 {

namespace {
constexpr DWORD kSampleRate = 22050;
// Blocks queued at the device: enough to ride out a busy moment of the
// machine, few enough that a shot is heard about a frame or two after it is
// started.
constexpr int kBlocks = 4;
}  // namespace

class AudioOutput final : public VoiceHost {
 public:
  AudioOutput() = default;
  ~AudioOutput() override { Close(); }

  bool Open(std::string* error) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSampleRate;
    format.wBitsPerSample = 8;
    // One channel of one byte per sample gives a block align of 1 and 22050 bytes per second.
    format.nBlockAlign = 1;
    format.nAvgBytesPerSec = kSampleRate;
    // An auto-reset event that the device signals whenever it finishes a block; Run sleeps on it.
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event_) {
      *error = ErrorText(GetLastError());
      return false;
    }
    MMRESULT r = waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_),
                             0, CALLBACK_EVENT);
    if (r != MMSYSERR_NOERROR) {
      device_ = nullptr;
      *error = "no sound device (waveOut error " + std::to_string(r) + ")";
      return false;
    }
    const size_t samples = static_cast<size_t>(CurrentPortOptions().soundBuffer);
    for (Block& b : blocks_) {
      // 128 is silence in 8-bit unsigned PCM, so the first queued blocks play silent until mixed;
      // a block of 441 samples lasts 20 ms at 22050 Hz.
      b.samples.assign(samples, 128);
      b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
      b.header.dwBufferLength = static_cast<DWORD>(samples);
      waveOutPrepareHeader(device_, &b.header, sizeof b.header);
      waveOutWrite(device_, &b.header, sizeof b.header);
    }
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Close() {
    if (thread_.joinable()) {
      // running_ is cleared before the event is set so the woken thread leaves its loop, and it is
      // joined before the reset so no write races it.
      running_ = false;
      SetEvent(event_);
      thread_.join();
    }
    if (device_) {
      // The reset hands every queued block back, so the headers can then be unprepared.
      waveOutReset(device_);
      for (Block& b : blocks_) waveOutUnprepareHeader(device_, &b.header, sizeof b.header);
      waveOutClose(device_);
      device_ = nullptr;
    }
    if (event_) CloseHandle(event_);
    event_ = nullptr;
  }

  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }
  void Add(Voice* v) override {
    std::lock_guard<std::mutex> hold(mutex_);
    voices_.push_back(v);
  }
  void Remove(Voice* v) override {
    std::lock_guard<std::mutex> hold(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
  }

 private:
  struct Block {
    WAVEHDR header{};
    std::vector<uint8_t> samples;
  };

  // Each block the device has played is mixed again and queued behind the
  // others.
  void Run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    while (running_) {
      WaitForSingleObject(event_, INFINITE);
      for (Block& b : blocks_) {
        // One wake can follow several finished blocks, so every block is checked; a block not yet
        // done is still queued.
        if (!running_ || !(b.header.dwFlags & WHDR_DONE)) continue;
        {
          std::lock_guard<std::mutex> hold(mutex_);
          MixVoices(voices_.data(), voices_.size(), b.samples.data(), b.samples.size());
        }
        waveOutWrite(device_, &b.header, sizeof b.header);
      }
    }
  }

  HWAVEOUT device_ = nullptr;
  HANDLE event_ = nullptr;
  Block blocks_[kBlocks];
  std::mutex mutex_;
  std::vector<Voice*> voices_;  // under mutex_
  std::thread thread_;
  std::atomic<bool> running_{false};
};

std::shared_ptr<AudioOutput> OpenAudioOutput(std::string* error) {
  auto out = std::make_shared<AudioOutput>();
  // On failure the output is dropped, and its destructor's Close releases whatever Open had made.
  if (!out->Open(error)) return nullptr;
  return out;
}

void CloseAudioOutput(AudioOutput& output) { output.Close(); }

SoundDevice* NewSoundDevice(std::shared_ptr<AudioOutput> output) {
  return NewVoiceSoundDevice(std::move(output));
}

}  // namespace platform::win32
