#include "hq/hq_users.h"

#include "login_password.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace hq {
namespace {

bool Write(const QString& path, const QList<HqUser>& users, QString* error) {
  QByteArray text;
  for (const HqUser& u : users) text += u.name.toUtf8() + ':' + u.hash.toUtf8() + '\n';
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup) ||
      file.write(text) != text.size() || !file.commit()) {
    *error = QStringLiteral("사용자 파일을 쓸 수 없습니다: %1 (%2)").arg(path, file.errorString());
    return false;
  }
  return true;
}

std::optional<QList<HqUser>> ReadOrEmpty(const QString& path, QString* error) {
  if (!QFile::exists(path)) return QList<HqUser>{};
  return ReadUsers(path, error);
}

}  // namespace

bool IsUserName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,31}$"));
  return pattern.match(name).hasMatch();
}

std::optional<QList<HqUser>> ReadUsers(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error =
        QStringLiteral("사용자 파일을 읽을 수 없습니다: %1 (%2)").arg(path, file.errorString());
    return std::nullopt;
  }
  QList<HqUser> users;
  int line_number = 0;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    ++line_number;
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype colon = line.indexOf(u':');
    HqUser user{line.left(colon), line.mid(colon + 1)};
    if (colon < 0 || !IsUserName(user.name) || !station::IsHashedPassword(user.hash)) {
      *error = QStringLiteral(
                   "사용자 파일 %1의 %2번째 줄은 \"이름:pbkdf2-sha256$...\" 형식이 "
                   "아닙니다.")
                   .arg(path)
                   .arg(line_number);
      return std::nullopt;
    }
    users.append(user);
  }
  return users;
}

bool SetUserPassword(const QString& path, const QString& name, const QString& password,
                     QString* error) {
  if (!IsUserName(name)) {
    *error = QStringLiteral(
                 "사용자 이름은 영문 소문자나 숫자로 시작하는 32자 이하의 소문자, 숫자, "
                 "., _, - 이어야 합니다: %1")
                 .arg(name);
    return false;
  }
  if (password.size() < 8) {
    *error = QStringLiteral("비밀번호는 8자 이상이어야 합니다.");
    return false;
  }
  std::optional<QList<HqUser>> users = ReadOrEmpty(path, error);
  if (!users) return false;
  const QString hash = station::HashLoginPassword(password);
  bool found = false;
  for (HqUser& u : *users)
    if (u.name == name) {
      u.hash = hash;
      found = true;
    }
  if (!found) users->append({name, hash});
  return Write(path, *users, error);
}

bool RemoveUser(const QString& path, const QString& name, QString* error) {
  std::optional<QList<HqUser>> users = ReadOrEmpty(path, error);
  if (!users) return false;
  if (users->removeIf([&name](const HqUser& u) { return u.name == name; }) == 0) {
    *error = QStringLiteral("사용자 %1 이(가) 사용자 파일에 없습니다.").arg(name);
    return false;
  }
  return Write(path, *users, error);
}

bool CheckPassword(const QList<HqUser>& users, const QString& name, const QString& password) {
  for (const HqUser& u : users)
    if (u.name == name) return station::PasswordMatches(password, u.hash);
  // Spend what a real check costs on a hash of the same kind.
  static const QString stand_in = station::HashLoginPassword(QStringLiteral("no such user"));
  station::PasswordMatches(password, stand_in);
  return false;
}

}  // namespace hq
