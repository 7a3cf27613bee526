#pragma once

#include "clock.h"
#include "console/console_link_ui.h"
#include "console/run_outcome.h"
#include "console/unattended_options.h"
#include "session/link_timing.h"
#include "station_root.h"

#include <QTextStream>

namespace vanlink::console {

// One unattended send or receive run for the station folder, through the link session's own flows
// and timers: connect, open, list, send or fetch everything waiting, total end. Progress and the
// closing summary go to `out`; the traffic log is written as always. The run holds the station
// lock throughout; while another exchange holds it, the run waits up to options.wait_seconds and
// then gives up with LeftWaiting, naming the holder. The exit status follows from the outcomes the
// session reports (StatusOf), whatever texts it shows; `rewrite_shown` lets a test change them.
RunStatus RunUnattended(const station::StationRoot& root, const UnattendedOptions& options,
                        const station::Clock& clock, QTextStream& out, LinkTiming timing = {},
                        const ShownTextFilter& rewrite_shown = {});

}  // namespace vanlink::console
