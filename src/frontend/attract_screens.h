// The attract screens shown in turn by the attract loop.
#pragma once

void ShowTitleScreen();
void ShowInstructions();

using AttractScreen = void (*)();
extern const AttractScreen AttractScreens[];
extern const int kAttractScreenCount;
