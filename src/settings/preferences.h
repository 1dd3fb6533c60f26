// The Preferences and key-settings dialogs.
#pragma once

#include "platform/platform.h"

void ShowPreferences();
void ChangeKeySettings(platform::DialogHandle owner);
