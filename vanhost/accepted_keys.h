#pragma once

#include <QByteArray>
#include <QString>

// The session keys the host has accepted, kept for the lifetime of its key pair in
// <data>/accepted-keys/<key pair>.txt (one SHA-256 of a wrapped key text per line), so a
// recorded session replayed on a new connection, even after a restart, is refused.
namespace vanhost {

class AcceptedKeys {
 public:
  // keyFile: the host's private key; its digest names the ledger of its key pair.
  AcceptedKeys(const QString& dataDir, const QString& keyFile);

  // Whether the wrapped key text was accepted before; a ledger that cannot be read counts as
  // seen, so nothing is accepted twice.
  bool seenBefore(const QByteArray& wrappedKeyText, QString* error) const;
  // Writes the key text's digest before the key is answered "OK".
  bool remember(const QByteArray& wrappedKeyText, QString* error) const;

  QString path() const { return path_; }

 private:
  QString path_;
};

}  // namespace vanhost
