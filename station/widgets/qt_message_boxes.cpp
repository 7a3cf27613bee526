/*
 * Turns each MessageBoxes call into a modal QMessageBox parented to parent_ and titled with
 * ProgramTitle(). question returns true only for Yes, with No as the preselected button.
 */
#include "widgets/qt_message_boxes.h"

#include "widgets/program_setup.h"

#include <QMessageBox>

namespace station {

void QtMessageBoxes::information(const QString& text, BoxButton button) {
  QMessageBox::information(parent_, ProgramTitle(), text,
                           button == BoxButton::Yes ? QMessageBox::Yes : QMessageBox::Ok);
}

void QtMessageBoxes::warning(const QString& text) {
  QMessageBox::warning(parent_, ProgramTitle(), text, QMessageBox::Ok);
}

bool QtMessageBoxes::question(const QString& text) {
  return QMessageBox::question(parent_, ProgramTitle(), text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::error(const QString& text) {
  QMessageBox::critical(parent_, ProgramTitle(), text, QMessageBox::Ok);
}

}  // namespace station
