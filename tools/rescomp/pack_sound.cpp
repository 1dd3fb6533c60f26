// The sound packing kinds: the two recorded effects are synthesized here,
// deterministically, as 8-bit unsigned mono samples at 22050 Hz.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "packer.h"

namespace rescomp {
namespace {

constexpr double kRate = 22050.0;
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kLaserLength = 15086;
constexpr size_t kExplosionLength = 17280;

// A small fixed generator, so every build packs the same bytes.
class Noise {
 public:
  double Next() {  // -1 .. 1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_ = 0x2545F491u;
};

// Short fade-in and a fade to silence over the last `tail` samples, so
// the sound starts and ends on the silence level without a click.
double Edges(size_t i, size_t length, size_t attack, size_t tail) {
  double g = 1.0;
  if (i < attack) g *= static_cast<double>(i) / attack;
  if (i + tail >= length) g *= static_cast<double>(length - 1 - i) / tail;
  return g;
}

// Scales the signal so its loudest sample reaches `peak` (of 127) and turns
// it into unsigned bytes around 128.
std::vector<uint8_t> ToBytes(const std::vector<double>& signal, double peak) {
  double loudest = 0.0;
  for (double v : signal) loudest = std::max(loudest, std::fabs(v));
  const double scale = loudest > 0.0 ? peak / loudest : 0.0;
  std::vector<uint8_t> bytes(signal.size());
  for (size_t i = 0; i < signal.size(); ++i) {
    long v = std::lround(128.0 + signal[i] * scale);
    bytes[i] = static_cast<uint8_t>(std::clamp(v, 1L, 255L));
  }
  return bytes;
}

// A zap: two slightly detuned oscillators rich in odd and even harmonics,
// sweeping fast from a high whistle down to a low buzz while they fade.
std::vector<uint8_t> SynthLaser() {
  std::vector<double> s(kLaserLength);
  double phase = 0.0, phase2 = 0.0;
  for (size_t i = 0; i < kLaserLength; ++i) {
    const double t = i / kRate;
    const double f = 140.0 + 2900.0 * std::exp(-t / 0.085);
    phase += 2.0 * kPi * f / kRate;
    phase2 += 2.0 * kPi * f * 1.013 / kRate;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h) {
      // Harmonics fade out before they reach the Nyquist frequency.
      const double room = std::clamp((10500.0 - h * f) / 2000.0, 0.0, 1.0);
      const double weight = room / (h * h * 0.6 + 0.4);
      v += weight * (std::sin(h * phase) + 0.6 * std::sin(h * phase2));
    }
    const double envelope = std::exp(-t / 0.19) * (0.85 + 0.15 * std::cos(2 * kPi * 18.0 * t));
    s[i] = v * envelope * Edges(i, kLaserLength, 40, 1200);
  }
  return ToBytes(s, 112.0);
}

// A blast: white noise through a low-pass filter that closes as the sound
// dies, over a low thump that drops in pitch, with a long tail of rumble.
std::vector<uint8_t> SynthExplosion() {
  std::vector<double> s(kExplosionLength);
  Noise noise;
  double low1 = 0.0, low2 = 0.0, rumble = 0.0, thumpPhase = 0.0;
  for (size_t i = 0; i < kExplosionLength; ++i) {
    const double t = i / kRate;
    const double cutoff = 180.0 + 3200.0 * std::exp(-t / 0.09);
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    const double white = noise.Next();
    low1 += a * (white - low1);
    low2 += a * (low1 - low2);
    rumble += 0.02 * (white - rumble);  // a much darker layer for the tail
    const double crackle = low2 * std::exp(-t / 0.22);
    const double tail = rumble * 2.2 * std::exp(-t / 0.45);
    const double thumpFreq = 38.0 + 70.0 * std::exp(-t / 0.06);
    thumpPhase += 2.0 * kPi * thumpFreq / kRate;
    const double thump = 0.9 * std::sin(thumpPhase) * std::exp(-t / 0.13);
    s[i] = (crackle + tail + thump) * Edges(i, kExplosionLength, 24, 2400);
  }
  return ToBytes(s, 118.0);
}

void WriteReviewWav(const Context& context, const std::string& name,
                    const std::vector<uint8_t>& samples) {
  if (context.reviewDir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(context.reviewDir, ec);
  std::ofstream f(context.reviewDir + "/" + name, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) f.put(static_cast<char>(v >> (8 * k)));
  };
  auto u16 = [&](uint16_t v) {
    f.put(static_cast<char>(v));
    f.put(static_cast<char>(v >> 8));
  };
  const uint32_t n = static_cast<uint32_t>(samples.size());
  f.write("RIFF", 4);
  u32(36 + n);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(22050);
  u32(22050);
  u16(1);
  u16(8);
  f.write("data", 4);
  u32(n);
  f.write(reinterpret_cast<const char*>(samples.data()), n);
}

bool PackSynth(const Line& line, std::vector<uint8_t> samples, const Context& context,
               std::vector<Packed>* out, std::string* error) {
  Packed p;
  if (!StartPacked(line, &p, error)) return false;
  WriteReviewWav(context, line.type + "_" + line.id + ".wav", samples);
  p.bytes = std::move(samples);
  out->push_back(std::move(p));
  return true;
}

bool PackLaser(const Context& context, const Line& line, std::vector<Packed>* out,
               std::string* error) {
  return PackSynth(line, SynthLaser(), context, out, error);
}

bool PackExplosion(const Context& context, const Line& line, std::vector<Packed>* out,
                   std::string* error) {
  return PackSynth(line, SynthExplosion(), context, out, error);
}

Register laser("synth-laser", PackLaser);
Register explosion("synth-explosion", PackExplosion);

}  // namespace
}  // namespace rescomp
