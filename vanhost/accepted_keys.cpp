#include "accepted_keys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vanhost {
namespace {

QByteArray Digest(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace

AcceptedKeys::AcceptedKeys(const QString& dataDir, const QString& keyFile) {
  QFile key(keyFile);
  const QByteArray pair = key.open(QIODevice::ReadOnly) ? Digest(key.readAll()).left(16)
                                                        : QByteArrayLiteral("unknown-key");
  path_ = dataDir + QStringLiteral("/accepted-keys/") + QString::fromLatin1(pair) +
          QStringLiteral(".txt");
}

bool AcceptedKeys::seenBefore(const QByteArray& sessionKey, QString* error) const {
  QFile file(path_);
  if (!file.exists()) return false;
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return true;
  }
  const QByteArray digest = Digest(sessionKey);
  while (!file.atEnd())
    if (file.readLine().trimmed() == digest) return true;
  return false;
}

bool AcceptedKeys::remember(const QByteArray& sessionKey, QString* error) const {
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
    *error = QStringLiteral("cannot create %1").arg(QFileInfo(path_).absolutePath());
    return false;
  }
  QFile file(path_);
  if (!file.open(QIODevice::Append) || file.write(Digest(sessionKey) + '\n') < 0 || !file.flush()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace vanhost
