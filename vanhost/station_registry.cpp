/*
 * Checks and stores station passwords in registry.ini. setPassword always writes the salted
 * PBKDF2-SHA256 form of the password's 10-character wire field. passwordMatches accepts either
 * that form or a plainly written value, comparing the plain one after turning it into its wire
 * field. Each look-up loads the file again, so a missing file or an unknown code simply means the
 * station is not known.
 */
#include "station_registry.h"

#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "ini_file.h"

namespace vanhost {
namespace {

constexpr QByteArrayView kSection = "stations";
constexpr QByteArrayView kHashedMark = "pbkdf2-sha256$";
constexpr int kIterations = 10000;
constexpr int kKeyLength = 32;

QByteArray DeriveKey(QByteArrayView field, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, field.toByteArray(), salt,
                                            iterations, kKeyLength);
}

QByteArray HashedForm(QByteArrayView field) {
  QByteArray salt(16, '\0');
  // A fresh 16-byte salt is drawn each time, so the same password gives a different stored value
  // every time it is set.
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  return kHashedMark.toByteArray() + QByteArray::number(kIterations) + '$' + salt.toHex() + '$' +
         DeriveKey(field, salt, kIterations).toHex();
}

bool FieldMatchesStored(QByteArrayView field, const QByteArray& stored) {
  // A value without the hashed mark is a plain password: a stored "abc" matches the field "abc"
  // followed by seven blanks.
  if (!stored.startsWith(kHashedMark)) return StationRegistry::WireField(stored) == field;
  const QList<QByteArray> parts = stored.mid(kHashedMark.size()).split('$');
  // The stored value must hold iterations, salt hex and key hex; any other shape, or an iteration
  // count below 1, never matches.
  if (parts.size() != 3) return false;
  bool ok = false;
  const int iterations = parts[0].toInt(&ok);
  if (!ok || iterations < 1) return false;
  // The key is derived with the stored salt and iteration count, so values written with other
  // counts still verify.
  return DeriveKey(field, QByteArray::fromHex(parts[1]), iterations).toHex() == parts[2];
}

std::optional<QByteArray> StoredValue(const QString& path, QByteArrayView code) {
  const std::optional<station::IniFile> ini = station::IniFile::load(path);
  // An empty code is never known, even if the file has such a key.
  if (!ini || code.isEmpty()) return std::nullopt;
  return ini->value(kSection, code);
}

}  // namespace

QByteArray StationRegistry::WireField(QByteArrayView password) {
  // Longer passwords keep their first 10 characters; "secret" becomes "secret" followed by four
  // blanks.
  return password.first(qMin<qsizetype>(password.size(), 10)).toByteArray().leftJustified(10, ' ');
}

bool StationRegistry::knows(QByteArrayView stationCode) const {
  return StoredValue(path_, stationCode).has_value();
}

bool StationRegistry::passwordMatches(QByteArrayView stationCode,
                                      QByteArrayView passwordField) const {
  const std::optional<QByteArray> stored = StoredValue(path_, stationCode);
  return stored && FieldMatchesStored(passwordField, *stored);
}

bool StationRegistry::setPassword(QByteArrayView stationCode, QByteArrayView password,
                                  QString* error) const {
  // A file that is missing or cannot be loaded is replaced by an empty one before the value is
  // set.
  station::IniFile ini = station::IniFile::load(path_).value_or(station::IniFile());
  ini.setValue(kSection, stationCode, HashedForm(WireField(password)));
  return ini.save(path_, error);
}

}  // namespace vanhost
