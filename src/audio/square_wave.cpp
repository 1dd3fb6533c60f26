// The square-wave synthesizer and the note table shared by the effects and
// the music.
#include "audio/sound_effects.h"

// Entry n is about 2^22 * 2^((n - 7) / 12); dividing by kNoteDivisor gives
// hertz (note 69 is 440 Hz). The entries sit a little under the exact values,
// so A1, A2 and A3 truncate one hertz low; note 127 is clamped to the top of
// the 32-bit range.
const uint32_t NoteTable[128] = {
    0u, 2965820u, 3142177u, 3329021u, 3526975u, 3736700u,
    3958895u, 4194304u, 4443710u, 4707947u, 4987896u, 5284491u,
    5598724u, 5931641u, 6284355u, 6658042u, 7053950u, 7473400u,
    7917791u, 8388608u, 8887420u, 9415894u, 9975792u, 10568983u,
    11197448u, 11863283u, 12568710u, 13316085u, 14107900u, 14946800u,
    15835583u, 16777216u, 17774841u, 18831779u, 19951584u, 21137967u,
    22394896u, 23726566u, 25137421u, 26632170u, 28215801u, 29893600u,
    31671166u, 33554432u, 35549682u, 37663559u, 39903169u, 42275935u,
    44789793u, 47453132u, 50274842u, 53264340u, 56431603u, 59787200u,
    63342332u, 67108864u, 71099364u, 75327119u, 79806338u, 84551870u,
    89579586u, 94906265u, 100549685u, 106528681u, 112863206u, 119574401u,
    126684665u, 134217728u, 142198729u, 150654305u, 159612677u, 169103740u,
    179159172u, 189812531u, 201099371u, 213057362u, 225726412u, 239148803u,
    253369331u, 268435456u, 284397458u, 301308611u, 319225354u, 338207481u,
    358318344u, 379625062u, 402198743u, 426114725u, 451452825u, 478297607u,
    506738663u, 536870912u, 568794917u, 602617223u, 638450708u, 676414963u,
    716636689u, 759250124u, 804397486u, 852229450u, 902905650u, 956595214u,
    1013477326u, 1073741824u, 1137589835u, 1205234447u, 1276901416u, 1352829926u,
    1433273379u, 1518500249u, 1608794973u, 1704458900u, 1805811301u, 1913190429u,
    2026954652u, 2147483648u, 2275179670u, 2410468894u, 2553802833u, 2705659852u,
    2866546759u, 3037000499u, 3217589947u, 3408917801u, 3611622602u, 3826380858u,
    4053909304u, 4294967295u,
};

void RenderSquareWave(uint8_t* buffer, uint32_t count, uint32_t frequency) {
  if (frequency < 1) return;
  const uint32_t period = kSampleRate / frequency;
  if (period == 0) return;  // above the sample rate there is no wave to draw
  const uint32_t half = period / 2;
  for (uint32_t i = 0; i < count; i += period) {
    const uint32_t n = count - i < period ? count - i : period;
    for (uint32_t k = 0; k < n; ++k) buffer[i + k] = kSquareLow;
    const uint32_t high = n < half ? n : half;
    for (uint32_t k = 0; k < high; ++k) buffer[i + k] = kSquareHigh;
  }
}

void RenderNote(uint8_t* buffer, uint32_t count, uint32_t note) {
  if (note >= 128) return;
  RenderSquareWave(buffer, count, NoteTable[note] / kNoteDivisor);
}
