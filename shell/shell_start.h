#pragma once

#include "station_root.h"

namespace station {
class MessageBoxes;
}

namespace shell {

// The shell from login to the end: the login window first; after a good login the splash, the
// main window and the other windows (hidden), and the event loop until the main window closes.
// Returns the process's exit code.
int RunShell(const station::StationRoot& root, station::MessageBoxes& boxes);

// Qt's Korean translation of its standard buttons (예, 아니요, 확인, 취소).
void LoadKoreanTranslation();

}  // namespace shell
