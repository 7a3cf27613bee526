/*
 * Prints and records each box as a single line: the filter is applied, newlines become spaces and
 * the result is trimmed. Information, warning and error are all kept in faults_; a question is
 * printed with its answer and returns false.
 */
#include "console/console_message_boxes.h"

namespace vanlink::console {

QString ConsoleMessageBoxes::line(const QString& text) const {
  QString shown = filter_ ? filter_(text) : text;
  return shown.replace(u'\n', u' ').trimmed();
}

void ConsoleMessageBoxes::fault(const QString& text) {
  faults_ << line(text);
  print_(QStringLiteral("[오류] ") + faults_.last());
}

void ConsoleMessageBoxes::information(const QString& text, station::BoxButton /*button*/) {
  fault(text);
}

void ConsoleMessageBoxes::warning(const QString& text) { fault(text); }

bool ConsoleMessageBoxes::question(const QString& text) {
  print_(line(text) + QStringLiteral(" -> 아니요"));
  return false;
}

void ConsoleMessageBoxes::error(const QString& text) { fault(text); }

}  // namespace vanlink::console
