/*
 * Two helpers for an unattended run: one turns an exception thrown while the session is shown into
 * an error box, the other folds change notifications into one deferred look.
 */
#include "console/console_session.h"

#include <exception>

namespace vanlink::console {

void ShowSession(LinkSession& session, ConsoleMessageBoxes& boxes) {
  try {
    session.FormShow();
  } catch (const std::exception& error) {
    boxes.error(QString::fromLocal8Bit(error.what()));
  }
}

void LookAgainLater(QTimer& idle, bool& look_pending, QObject& context,
                    const std::function<void()>& look) {
  idle.start();
  if (look_pending) return;
  look_pending = true;
  QTimer::singleShot(0, &context, [&look_pending, look] {
    look_pending = false;
    look();
  });
}

}  // namespace vanlink::console
