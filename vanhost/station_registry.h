#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The stations the VAN host knows: registry.ini in the data folder, section [stations], one key
// per station code. A value is either the password as a test or the demo wrote it, or the form
// the host writes itself: "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>" over the password's
// 10-character wire field. The file is read at every look-up, so it may be changed between
// connections.
namespace vanhost {

class StationRegistry {
 public:
  explicit StationRegistry(QString path) : path_(std::move(path)) {}

  bool knows(QByteArrayView stationCode) const;
  // passwordField: the 10-character field of the opening or the password change.
  bool passwordMatches(QByteArrayView stationCode, QByteArrayView passwordField) const;
  // Stores the new password in the host's own form; false when the file cannot be written.
  bool setPassword(QByteArrayView stationCode, QByteArrayView password, QString* error) const;

  // The password as it travels in the 10-character field: cut to 10, blank-filled on the right.
  static QByteArray WireField(QByteArrayView password);

 private:
  QString path_;
};

}  // namespace vanhost
