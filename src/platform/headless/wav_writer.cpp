/*
 * Writes 22050 Hz, 8-bit mono PCM WAV files as a stream. Open writes a header with a data size of
 * zero. Append and AppendSilence count samples and gather them in a 64 KiB buffer that is written
 * out whenever it fills. Close flushes, adds the pad byte, rewrites the header with the final size
 * and closes the file. The first failure is kept in error_, later buffer writes are skipped, and
 * Close reports it. WriteWavFile runs Open, Append and Close once over a whole vector.
 */
#include "platform/headless/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/port/printable.h"

namespace platform::headless {

namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr size_t kBufferBytes = 1u << 16;

void Header(uint8_t h[44], uint32_t dataSize) {
  auto u32 = [](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto u16 = [](uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(h, "RIFF", 4);
  u32(h + 4, 36 + dataSize + (dataSize & 1));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  u32(h + 16, 16);
  u16(h + 20, 1);  // PCM
  u16(h + 22, 1);  // mono
  u32(h + 24, kSampleRate);
  u32(h + 28, kSampleRate);  // bytes per second
  u16(h + 32, 1);            // block alignment
  u16(h + 34, 8);            // bits per sample
  std::memcpy(h + 36, "data", 4);
  u32(h + 40, dataSize);
}

}  // namespace

WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::Open(const std::string& path, std::string* error) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
    return false;
  }
  uint8_t h[44];
  // This zero-size header is only a placeholder, overwritten by Close once the sample count is
  // known.
  Header(h, 0);
  // A failed header write is recorded, yet Open still returns true; the failure surfaces at Close.
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) Fail(std::strerror(errno));
  buffer_.reserve(kBufferBytes);
  return true;
}

// Only the first failure is kept, so the message names the original cause.
void WavWriter::Fail(const std::string& why) {
  if (error_.empty()) error_ = "cannot write " + Printable(path_) + ": " + why;
}

bool WavWriter::Room(size_t count) {
  if (Failed() || !file_) return false;
  // Comparing against the room left avoids overflow in samples_ + count. A batch that does not fit
  // is refused whole: with a maximum of 1000, 990 samples already written and a count of 20, none
  // of the 20 is written.
  if (count > maxSamples_ - samples_) {
    const uint64_t seconds = maxSamples_ / kSampleRate;
    Fail("the sound would pass the 4 GiB limit of a WAV file (" + std::to_string(seconds) +
         " s at 22050 Hz)");
    return false;
  }
  return true;
}

void WavWriter::Flush() {
  if (buffer_.empty() || Failed()) return;
  // errno is cleared so a short write that sets no errno still gets a message, "write failed".
  errno = 0;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    Fail(errno ? std::strerror(errno) : "write failed");
  buffer_.clear();
}

void WavWriter::Append(const uint8_t* samples, size_t count) {
  if (!Room(count)) return;
  samples_ += count;
  while (count > 0) {
    // Copies in pieces that fill the buffer up to exactly kBufferBytes, writing each full buffer
    // before the next piece.
    const size_t n = std::min(count, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), samples, samples + n);
    samples += n;
    count -= n;
    if (buffer_.size() == kBufferBytes) Flush();
  }
}

void WavWriter::AppendSilence(uint64_t count) {
  if (!Room(count)) return;
  samples_ += count;
  // Stops filling once a flush has failed, rather than building buffers that would never be
  // written.
  while (count > 0 && !Failed()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kBufferBytes - buffer_.size()));
    buffer_.insert(buffer_.end(), n, 128);
    count -= n;
    if (buffer_.size() == kBufferBytes) Flush();
  }
}

bool WavWriter::Close(std::string* error) {
  // Without a file, Open failed or Close already ran. The earlier outcome is reported again.
  if (!file_) {
    if (error && Failed()) *error = error_;
    return !Failed();
  }
  Flush();
  // What fitted stays a valid file even when the rest was refused.
  const auto dataSize = static_cast<uint32_t>(samples_);
  if (dataSize & 1 && std::fputc(0, file_) == EOF) Fail(std::strerror(errno));  // even chunks
  uint8_t h[44];
  Header(h, dataSize);
  // Seeks back to byte 0 to overwrite the placeholder header.
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h)
    Fail(std::strerror(errno));
  if (std::fclose(file_) != 0) Fail(std::strerror(errno));
  // Clearing file_ keeps the destructor from closing the file a second time.
  file_ = nullptr;
  if (error && Failed()) *error = error_;
  return !Failed();
}

bool WriteWavFile(const std::string& path, const std::vector<uint8_t>& samples,
                  std::string* error) {
  // An open failure returns Open's message. Errors during Append are kept in the writer and come
  // back through Close.
  WavWriter wav;
  if (!wav.Open(path, error)) return false;
  wav.Append(samples.data(), samples.size());
  return wav.Close(error);
}

}  // namespace platform::headless
