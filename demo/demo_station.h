#pragma once

#include "station_root.h"

#include <QDate>
#include <QString>

namespace demo {

struct DemoOptions {
  QDate tradeDate;
  QString firmKind = QStringLiteral("1");  // "1": numbered layout, otherwise lettered
  QString vanUserCode = QStringLiteral("DM01");
  QString vanPassword = QStringLiteral("demo1234");
  QString bankCode = QStringLiteral("0088");  // codes at the VAN host are 4 characters
  QString loginPassword = QStringLiteral("1234");
  QString hostAddress = QStringLiteral("127.0.0.1");
  int hostPort = 29998;
};

// Lays out a demo station: settings, database with a day of prepared transfers and their send
// files, holidays, pictures and the clerk's manual. False with a message when something cannot be
// written.
bool MakeDemoStation(const station::StationRoot& root, const DemoOptions& options, QString* error);

}  // namespace demo
