#pragma once

#include "console/console_message_boxes.h"
#include "session/link_session.h"

#include <QTimer>
#include <functional>

namespace vanlink::console {

// Shows the session's window as the program does; a fault while showing it is put in the boxes
// like any other, where the caller reads it.
void ShowSession(LinkSession& session, ConsoleMessageBoxes& boxes);

// Runs `look` once the event in progress has finished, never from inside the session's handler;
// a change while a look is pending adds none. Every change restarts the idle timer.
void LookAgainLater(QTimer& idle, bool& look_pending, QObject& context,
                    const std::function<void()>& look);

}  // namespace vanlink::console
