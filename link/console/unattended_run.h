#pragma once

#include "clock.h"
#include "console/unattended_options.h"
#include "session/link_timing.h"
#include "station_root.h"

#include <QTextStream>

namespace vanlink::console {

// What a scheduler can act on.
enum class RunStatus {
  Done = 0,         // every file sent, or fetched and booked (or nothing was waiting)
  LeftWaiting = 1,  // something was refused or left waiting; the summary names it
  NoLink = 2,       // could not connect or open the business day
  LocalFault = 3,   // settings, cipher library, database or disk
};

// One unattended send or receive run for the station folder, through the link session's own flows
// and timers: connect, open, list, send or fetch everything waiting, total end. Progress and the
// closing summary go to `out`; the traffic log is written as always. The run holds the station
// lock throughout; while another exchange holds it, the run waits up to options.wait_seconds and
// then gives up with LeftWaiting, naming the holder.
RunStatus RunUnattended(const station::StationRoot& root, const UnattendedOptions& options,
                        const station::Clock& clock, QTextStream& out, LinkTiming timing = {});

}  // namespace vanlink::console
