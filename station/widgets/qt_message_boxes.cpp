#include "qt_message_boxes.h"

#include <QMessageBox>

namespace station {

void QtMessageBoxes::information(const QString& text, BoxButton button) {
  QMessageBox::information(parent_, caption_, text,
                           button == BoxButton::Yes ? QMessageBox::Yes : QMessageBox::Ok);
}

void QtMessageBoxes::warning(const QString& text) {
  QMessageBox::warning(parent_, caption_, text, QMessageBox::Ok);
}

bool QtMessageBoxes::question(const QString& text) {
  return QMessageBox::question(parent_, caption_, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::error(const QString& text) {
  QMessageBox::critical(parent_, caption_, text, QMessageBox::Ok);
}

}  // namespace station
