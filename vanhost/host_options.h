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
  bool refuse_key = false;
  int silent_at = 0;  // requests are counted from 1 per connection; 0 = never
  int refuse_at = 0;
  QByteArray refuse_code = QByteArrayLiteral("99");
  int corrupt_at = 0;
  int drop_at = 0;
  int merge_at = 0;
  QList<int> split_sizes;  // empty: every frame in one send
  int split_delay_ms = 40;
};

struct HostOptions {
  QHostAddress address = QHostAddress::LocalHost;
  quint16 port = 0;
  QString key_file;
  QString data_dir;
  QString transcript_file;
  QString generate_public_key;  // write a fresh key pair first: public key here, private to keyFile
  QList<StationPassword> stations;
  QByteArray data_message_type = QByteArrayLiteral("0730");
  int opening_window_seconds = 600;  // 0: openings are not checked against the host's clock
  qint64 clock_offset_seconds = 0;   // the host's clock against the system clock
  // A connection on which the station has sent nothing for this long is closed; longer than any
  // pause of a station between two requests.
  int idle_seconds = 300;
  FaultOptions faults;
};

// Parses arguments (the program name first). On failure returns nullopt and sets error; with
// --help or --version the parser prints and exits as usual.
std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error);

}  // namespace vanhost
