#pragma once

#include <QByteArray>
#include <QString>

// The session keys the host has accepted, kept for the lifetime of its key pair in
// <data>/accepted-keys/<key pair>.txt (one SHA-256 of an unwrapped session key per line), so a
// recorded session replayed on a new connection, even after a restart and whatever spelling of
// its key text, is refused.
namespace vanhost {

class AcceptedKeys {
 public:
  // keyFile: the host's private key; its digest names the ledger of its key pair.
  AcceptedKeys(const QString& dataDir, const QString& keyFile);

  // Whether the session key was accepted before; a ledger that cannot be read counts as seen, so
  // nothing is accepted twice.
  bool seenBefore(const QByteArray& sessionKey, QString* error) const;
  // Writes the key's digest before the key is answered "OK".
  bool remember(const QByteArray& sessionKey, QString* error) const;

  QString path() const { return path_; }

 private:
  QString path_;
};

}  // namespace vanhost
