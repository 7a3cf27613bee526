#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The simulator's command line.
namespace vanhost {

struct StationPassword {
  QByteArray code;
  QByteArray password;
};

struct FaultOptions {
  bool refuseKey = false;
  int silentAt = 0;  // requests are counted from 1 per connection; 0 = never
  int refuseAt = 0;
  QByteArray refuseCode = QByteArrayLiteral("99");
  int corruptAt = 0;
  int dropAt = 0;
  int mergeAt = 0;
  QList<int> splitSizes;  // empty: every frame in one send
  int splitDelayMs = 40;
};

struct HostOptions {
  QHostAddress address = QHostAddress::LocalHost;
  quint16 port = 0;
  QString keyFile;
  QString dataDir;
  QString transcriptFile;
  QString generatePublicKey;  // write a fresh key pair first: public key here, private to keyFile
  QList<StationPassword> stations;
  QByteArray dataMessageType = QByteArrayLiteral("0730");
  int openingWindowSeconds = 600;  // 0: openings are not checked against the host's clock
  qint64 clockOffsetSeconds = 0;   // the host's clock against the system clock
  // A connection on which the station has sent nothing for this long is closed; longer than any
  // pause of a station between two requests.
  int idleSeconds = 300;
  FaultOptions faults;
};

// Parses arguments (the program name first). On failure returns nullopt and sets error; with
// --help or --version the parser prints and exits as usual.
std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error);

}  // namespace vanhost
