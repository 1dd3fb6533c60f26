// The game's state once a second of play, for a recording to carry and a
// replay to compare (--record, --play).
#pragma once

void ReplayCheckFrame();  // called after each play frame is presented, beside TraceFrame
