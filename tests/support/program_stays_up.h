#pragma once

#include <QString>

// A window program the shell's menu starts, run offscreen over a station folder as the shell
// starts it (KELMARFB_ROOT): it must come up and stay up until it is told to end.
void ExpectProgramStaysUp(const QString& program, const QString& station_folder);
