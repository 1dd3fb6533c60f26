// A 22050 Hz 8-bit mono WAV file written as the sound is mixed, so that a
// run of any length keeps only a small buffer in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::headless {

class WavWriter {
 public:
  // The RIFF size field is 32 bits: 36 header bytes, the samples and a pad
  // byte for an odd count must fit in it.
  static constexpr uint64_t kMaxSamples = 0xFFFFFFFFull - 36 - 1;

  explicit WavWriter(uint64_t maxSamples = kMaxSamples) : maxSamples_(maxSamples) {}
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file with a header for no samples yet.
  bool Open(const std::string& path, std::string* error);
  // Samples past maxSamples are refused: the file keeps what fitted and the
  // writer has failed. After the first failure nothing more is written.
  void Append(const uint8_t* samples, size_t count);
  void AppendSilence(uint64_t count);
  // Writes the buffer, the pad byte and the final sizes, and closes the
  // file. False, with the first failure in `error`, if anything went wrong.
  bool Close(std::string* error);

  bool Failed() const { return !error_.empty(); }
  uint64_t Samples() const { return samples_; }

 private:
  bool Room(size_t count);
  void Flush();
  void Fail(const std::string& why);

  uint64_t maxSamples_;
  std::string path_;
  FILE* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  uint64_t samples_ = 0;
  std::string error_;
};

// The whole of `samples` as a WAV file.
bool WriteWavFile(const std::string& path, const std::vector<uint8_t>& samples, std::string* error);

}  // namespace platform::headless
