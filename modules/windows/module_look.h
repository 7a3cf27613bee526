#pragma once

#include "message_boxes.h"
#include "station_root.h"

#include <QSqlDatabase>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

// What the station's own module windows share with the shell's: the font, controls named as the
// station names them, modal boxes, and the station database opened for the length of one call.
namespace modules {

void ApplyModuleLook(QWidget* window);

template <typename Control>
Control* NamedControl(QWidget* parent, const QString& name, const QString& caption) {
  auto* control = new Control(parent);
  control->setObjectName(name);
  control->setAccessibleName(caption);
  return control;
}

QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& caption);

using ModuleWork = std::function<void(const station::StationRoot& root, QSqlDatabase& db,
                                      station::MessageBoxes& boxes, QWidget* parent)>;

// Opens the station database under its own connection name, runs the work (which shows the
// module's window modally) and removes the connection again before the library is unloaded.
// A database that cannot be opened is reported in a box and the module returns.
void RunWithStationDatabase(const QString& connection_name, const ModuleWork& work);

}  // namespace modules
