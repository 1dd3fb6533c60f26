// TEMPORARY: a placeholder main loop that returns at once, so the program
// starts and stops every module. The attract loop replaces this file.
#include "app/attract_loop.h"

void AttractLoop() {}
