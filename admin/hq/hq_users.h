#pragma once

#include <QList>
#include <QString>
#include <optional>

// The head office's own user list: one line per user, "NAME:HASH", the hash a salted PBKDF2 of
// the password as the station keeps its login password ("pbkdf2-sha256$..."). A plain password
// in the file is refused, not taken.
namespace hq {

struct HqUser {
  QString name;
  QString hash;
};

// Lower-case letters, digits, '.', '_' and '-', at most 32, starting with a letter or digit.
bool IsUserName(const QString& name);

std::optional<QList<HqUser>> ReadUsers(const QString& path, QString* error);

// Adds the user or gives a new password to an existing one; the file is replaced whole (mode
// 0640, made when missing). A password must have at least 8 characters.
bool SetUserPassword(const QString& path, const QString& name, const QString& password,
                     QString* error);
// False with the reason when the user is not in the file.
bool RemoveUser(const QString& path, const QString& name, QString* error);

// True when the name is a user of the list and the password is theirs. An unknown name costs
// the same time as a wrong password, so the answer does not tell which names exist.
bool CheckPassword(const QList<HqUser>& users, const QString& name, const QString& password);

}  // namespace hq
