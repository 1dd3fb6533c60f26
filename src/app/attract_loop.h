// The program's main loop between start-up and shutdown.
#pragma once

void AttractLoop();
