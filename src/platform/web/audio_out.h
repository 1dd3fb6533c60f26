// Web Audio: the backend's mix (22050 Hz, 8-bit unsigned) queued as short
// buffers on one AudioContext. Browsers start audio only after a user
// gesture; the page resumes the context on the first key or click, and the
// mix made before that is dropped rather than played late.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::web::audio {

void Init();
void Play(const std::vector<uint8_t>& samples);

}  // namespace platform::web::audio
