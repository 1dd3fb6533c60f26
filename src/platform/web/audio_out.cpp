#include "platform/web/audio_out.h"

#include <emscripten.h>


namespace platform::web::audio {

namespace {

// The context is made on the player's first key or click: browsers start
// audio only then, and a page that nobody touched keeps no audio device.
EM_JS(void, ZtAudioInit, (), {
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return;
  var start = function() {
    // queued and audible count the buffers handed over and the samples in
    // them that were not silence, for whoever checks the page.
    if (!Module.ztAudio) Module.ztAudio = { ctx: new AC(), next: 0, queued: 0, audible: 0 };
    var ctx = Module.ztAudio.ctx;
    if (ctx.state !== "running") ctx.resume();
  };
  ["keydown", "mousedown", "pointerdown", "touchstart"].forEach(function(name) {
    window.addEventListener(name, start, true);
  });
});

EM_JS(void, ZtAudioPlay, (const uint8_t* samples, int count), {
  var a = Module.ztAudio;
  if (!a || count <= 0 || a.ctx.state !== "running") return;
  var ctx = a.ctx;
  var buffer = ctx.createBuffer(1, count, 22050);
  var data = buffer.getChannelData(0);
  var audible = 0;
  for (var i = 0; i < count; i++) {
    var v = HEAPU8[samples + i] - 128;
    if (v !== 0) audible++;
    data[i] = v / 128;
  }
  a.queued++;
  a.audible += audible;
  var src = ctx.createBufferSource();
  src.buffer = buffer;
  src.connect(ctx.destination);
  // Pieces follow each other without a gap; after a stall the queue starts
  // again a little ahead of now instead of piling up behind.
  var lead = 0.05;
  if (a.next < ctx.currentTime + 0.01 || a.next > ctx.currentTime + 0.5) a.next = ctx.currentTime + lead;
  src.start(a.next);
  a.next += count / 22050;
});

}  // namespace

void Init() { ZtAudioInit(); }

void Play(const std::vector<uint8_t>& samples) {
  if (samples.empty()) return;
  ZtAudioPlay(samples.data(), static_cast<int>(samples.size()));
}

}  // namespace platform::web::audio
