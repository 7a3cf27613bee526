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

// The shell's name as its main window shows it; the caption of its message boxes.
inline constexpr char kShellTitle[] = "도람켈마르OK 뱅킹";

}  // namespace shell
