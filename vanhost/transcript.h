#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// One line per event, written and flushed at once so a test can read it while the host runs:
//   C2S <text>      a message decrypted from the station (text up to its first zero byte)
//   S2C <text>      a message sent to the station
//   KEY <what>      the key frame and the key reply
//   UNREADABLE <why>  a frame that could not be read; the connection is closed after it
//   FAULT <what>    a protocol or cipher-window fault seen by the host
//   DUPLICATE <what>  a station sent the records of a file it had sent before
//   CONNECT <peer>, CLOSE <why>
// Control characters in a text are written as '.', so every message stays on one line, and
// password fields are written as asterisks.
namespace vanhost {

class Transcript {
 public:
  // An empty path writes nowhere.
  bool open(const QString& path, QString* error);
  void write(QByteArrayView tag, QByteArrayView text);

  // The message with its password fields starred: the opening's 64-73, the password change's
  // 64-83 up to the end of the text.
  static QByteArray Masked(const QByteArray& text);

 private:
  QFile file_;
};

}  // namespace vanhost
