#pragma once

#include "clock.h"
#include "console/run_outcome.h"
#include "session/link_timing.h"
#include "station_root.h"

#include <QTextStream>

namespace vanlink::console {

// A clock further off the VAN host's than this fails the link test: hosts refuse an opening whose
// time lies too far from theirs, and send dates and list dates would be another day's.
inline constexpr qint64 kClockToleranceSeconds = 300;

// vanlink --check-link: proves the link without sending anything. Through the link session's own
// paths it connects, exchanges a session key, opens the business day with the station's VAN code
// and password, compares the host's time in its reply with this computer's, and closes. Each step
// goes to `report` as a line of station/link_check_report.h as soon as it ends, with the step that
// failed and what to tell the VAN's help desk; the session's own texts go to `progress`. Takes no
// station lock: it reads the settings and writes the traffic log only. The status is the one
// StatusOf gives the outcome that ended the test.
RunStatus CheckLink(const station::StationRoot& root, const station::Clock& clock,
                    QTextStream& report, QTextStream& progress, LinkTiming timing = {});

}  // namespace vanlink::console
