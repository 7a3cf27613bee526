#include "console/console_message_boxes.h"

namespace vanlink::console {

void ConsoleMessageBoxes::fault(const QString& text) {
  const QString line = QString(text).replace(u'\n', u' ').trimmed();
  faults_ << line;
  print_(QStringLiteral("[오류] ") + line);
}

void ConsoleMessageBoxes::information(const QString& text, station::BoxButton /*button*/) {
  fault(text);
}

void ConsoleMessageBoxes::warning(const QString& text) { fault(text); }

bool ConsoleMessageBoxes::question(const QString& text) {
  print_(QString(text).replace(u'\n', u' ').trimmed() + QStringLiteral(" -> 아니요"));
  return false;
}

void ConsoleMessageBoxes::error(const QString& text) { fault(text); }

}  // namespace vanlink::console
