/*
 * Helpers the module windows share: the module font, named buttons that do not act as the default
 * on Return, and a wrapper that opens the station database for the life of one modal window.
 */
#include "windows/module_look.h"

#include "database.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>
#include <QPushButton>

namespace modules {

void ApplyModuleLook(QWidget* window) {
  // The shell's windows were laid out for 굴림; NanumGothic is the Hangul font of this platform.
  window->setFont(QFont(QStringLiteral("NanumGothic"), 9));
}

QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = NamedControl<QPushButton>(parent, name, caption);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

void RunWithStationDatabase(const QString& connection_name, const ModuleWork& work) {
  const station::StationRoot root = station::StationRoot::installed();
  QWidget* parent = QApplication::activeWindow();
  station::QtMessageBoxes boxes(parent);
  {
    QString error;
    auto db = station::OpenStationDatabase(root, connection_name, &error);
    if (!db)
      boxes.error(error);
    else
      work(root, *db, boxes, parent);
  }
  // Called after the block, once the db handle has gone out of scope; a connection still referred
  // to would stay in use.
  QSqlDatabase::removeDatabase(connection_name);
}

}  // namespace modules
