#pragma once

#include "station_check.h"
#include "station_setup.h"

#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

// A program folder as the package lays it out (the cipher library with a VAN host public key
// beside it, closed to writing by others), a VAN host address that answers, and the setup of a
// station made for them.
namespace admintest {

class InstalledPrograms {
 public:
  InstalledPrograms();
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// The name of this process's group: init gives it to what it makes, check expects it.
QString OwnGroupName();

// Listens on loopback until destroyed, accepting and dropping connections.
class ListeningHost {
 public:
  ListeningHost();
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
};

admin::StationSetup SetupFor(const QString& folder, quint16 port,
                             const QString& firmKind = u"1"_qs);

admin::CheckOptions CheckOptionsForTests();

// The items of the lines that are not OK.
QList<admin::CheckItem> Faults(const QList<admin::CheckLine>& lines);
QString Describe(const QList<admin::CheckLine>& lines);

}  // namespace admintest
