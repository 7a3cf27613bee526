#include "station_setup.h"

#include "cp949.h"
#include "database.h"
#include "database_url.h"
#include "link_settings.h"
#include "login_password.h"
#include "station_root.h"
#include "trade_codes.h"

#include "no_follow.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <cerrno>
#include <cstring>

namespace admin {

bool IsHostNameOrAddress(const QString& host) {
  QHostAddress address;
  if (address.setAddress(host)) return true;
  // A host name: dot-separated labels of letters, digits and hyphens, none starting or ending with
  // a hyphen; no port, scheme, path or blank.
  static const QRegularExpression name(
      QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9](["
                     "A-Za-z0-9-]{0,61}"
                     "[A-Za-z0-9])?)*\\.?$"));
  return name.match(host).hasMatch();
}

namespace {

constexpr char kConnection[] = "kelmar-station-init";

// Folders every station has; the programs make the month and day folders below them.
const char* const kFolders[] = {"send", "recv", "temp", "log"};

// Names of the files that make a folder a station; init leaves them alone unless told.
const char* const kStationFiles[] = {"config.ini", "com_cfg.ini", "database.ini", "db/kelmarfb.db"};

// A settings value must come back as written: CP949 can hold it, it fits on one line and the
// reader drops no blanks around it.
std::optional<QString> BadValue(const QString& option, const QString& value) {
  if (value.isEmpty()) return QStringLiteral("%1 값이 비어 있습니다.").arg(option);
  if (value != value.trimmed() || value.contains(u'\r') || value.contains(u'\n') ||
      value.contains(QChar(0)))
    return QStringLiteral("%1 값에 줄바꿈이나 앞뒤 공백이 있으면 안 됩니다.").arg(option);
  if (station::cp949::Decode(station::cp949::Encode(value)) != value)
    return QStringLiteral("%1 값에 CP949로 쓸 수 없는 글자가 있습니다.").arg(option);
  return std::nullopt;
}

std::optional<QString> BadSetup(const StationSetup& s) {
  if (s.folder.isEmpty()) return QStringLiteral("지점 폴더를 주어야 합니다.");
  const std::pair<const char*, const QString*> values[] = {{"--van-code", &s.van_code},
                                                           {"--van-password", &s.van_password},
                                                           {"--bank-code", &s.bank_code},
                                                           {"--host", &s.host}};
  for (const auto& [option, value] : values)
    if (auto why = BadValue(QString::fromLatin1(option), *value)) return why;
  // Both fill a four-character field of every message header; a shorter one would shift the rest.
  for (const auto& [option, value] :
       {std::pair{"--van-code", &s.van_code}, std::pair{"--bank-code", &s.bank_code}}) {
    bool printable = value->size() >= 4;
    for (qsizetype i = 0; printable && i < 4; ++i)
      printable = value->at(i).unicode() > 0x20 && value->at(i).unicode() < 0x7F;
    if (!printable)
      return QStringLiteral(
                 "%1 값은 영문자나 숫자로 시작하는 4자 이상입니다 (전문 머리의 4자리 칸).")
          .arg(QString::fromLatin1(option));
  }
  if (s.login_password)
    if (auto why = BadValue(QStringLiteral("--login-password"), *s.login_password)) return why;
  if (auto why = station::HostAddressFault(s.host)) return QStringLiteral("--host: %1").arg(*why);
  if (s.firm_kind != u"0" && s.firm_kind != u"1")
    return QStringLiteral("--firm-kind 값은 0 또는 1입니다.");
  if (s.port < 1 || s.port > 65535) return QStringLiteral("--port 값은 1에서 65535 사이입니다.");
  if (!IsHostNameOrAddress(s.host))
    return QStringLiteral(
               "--host 값은 호스트 이름이나 IP 주소 하나입니다 (포트는 --port로 주십시오): %1")
        .arg(s.host);
  return std::nullopt;
}

QByteArray IniText(const QString& section, const QList<std::pair<QString, QString>>& keys) {
  QString text = u'[' + section + QStringLiteral("]\r\n");
  for (const auto& [key, value] : keys) text += key + u'=' + value + QStringLiteral("\r\n");
  return station::cp949::Encode(text);
}

class Layout {
 public:
  Layout(const StationSetup& setup, QStringList* done, QString* error)
      : setup_(setup),
        root_(setup.folder),
        group_(station::GroupId(setup.group)),
        done_(done),
        error_(error) {}

  bool stationFolder() {
    if (!QDir().mkpath(root_.path()))
      return fail(QStringLiteral("폴더를 만들 수 없습니다: %1").arg(root_.path()));
    return mode(root_.path());
  }

  // A folder of the station, made and opened without following a link.
  bool folder(const QString& name) {
    const int fd = station::OpenStationFolder(root_.path(), name, true);
    if (fd < 0)
      return fail(QStringLiteral("폴더를 만들 수 없습니다: %1 (%2)")
                      .arg(root_.file(name), QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    return mode(root_.file(name));
  }

  bool file(const QString& name, const QByteArray& content) {
    const QString path = root_.file(name);
    QString why;
    if (!station::ReplaceFile(path, content, &why))
      return fail(QStringLiteral("%1 파일을 쓸 수 없습니다: %2").arg(path, why));
    return mode(path);
  }

  bool mode(const QString& path) {
    QString why;
    if (!station::ApplyStationMode(path, group_, &why))
      return fail(QStringLiteral("권한을 정할 수 없습니다: %1").arg(why));
    *done_ << path;
    return true;
  }

  bool database() {
    const bool sqlite = station::ResolveAlias(root_).driver == u"QSQLITE";
    const QString file = root_.defaultDatabaseFile();
    if (sqlite) {
      // Made before SQLite opens it, so its journal files take the station's mode from it. An
      // existing database is opened as it is, never through a link.
      if (!folder(QStringLiteral("db"))) return false;
      const int db = station::OpenStationFolder(root_.path(), QStringLiteral("db"), false);
      const int fd =
          db < 0 ? -1
                 : ::openat(db, "kelmarfb.db", O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (db >= 0) ::close(db);
      if (fd < 0)
        return fail(QStringLiteral("%1 파일을 만들 수 없습니다. (%2)")
                        .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
      ::close(fd);
      if (!mode(file)) return false;
    }
    QString why;
    bool ok = false;
    {
      auto db = station::OpenStationDatabase(root_, QString::fromLatin1(kConnection), &why,
                                             station::OpenMode::CreateFile);
      // On a chain's central database the station's schema and tables are the head office's
      // (kelmar-chain add-station); nothing is made outside them.
      ok =
          db && station::CreateStationSchema(*db, &why) && station::AddMissingTradeNames(*db, &why);
      if (db) db->close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
    if (!ok) return fail(QStringLiteral("데이터베이스를 준비할 수 없습니다: %1").arg(why));
    if (!sqlite) *done_ << station::ResolveAlias(root_).database + QStringLiteral(" (PostgreSQL)");
    return true;
  }

  bool fail(const QString& why) {
    *error_ = why;
    return false;
  }

  const StationSetup& setup_;
  station::StationRoot root_;
  std::optional<gid_t> group_;
  QStringList* done_;
  QString* error_;
};

}  // namespace

bool InitStation(const StationSetup& setup, QStringList* done, QString* error) {
  if (auto why = BadSetup(setup)) {
    *error = *why;
    return false;
  }
  std::optional<QByteArray> databaseIni;
  if (!setup.database_url.isEmpty()) {
    databaseIni = DatabaseIniFromUrl(setup.database_url, error);
    if (!databaseIni) return false;
  }
  const station::StationRoot root(setup.folder);
  // Root runs init: a link a clerk planted would make it write or change a file anywhere.
  if (const QStringList links = station::StationLinks(root.path()); !links.isEmpty()) {
    *error = station::StationLinksText(links);
    return false;
  }
  if (!setup.overwrite) {
    for (const char* name : kStationFiles) {
      if (QFileInfo::exists(root.file(QString::fromLatin1(name)))) {
        *error = QStringLiteral(
                     "이미 지점이 있는 폴더입니다 (%1). 설정을 새로 쓰려면 --overwrite를 "
                     "주십시오; 데이터베이스의 자료는 그대로 남습니다.")
                     .arg(root.file(QString::fromLatin1(name)));
        return false;
      }
    }
  }

  Layout layout(setup, done, error);
  if (!layout.stationFolder()) return false;
  for (const char* name : kFolders)
    if (!layout.folder(QString::fromLatin1(name))) return false;

  QList<std::pair<QString, QString>> branch{{QStringLiteral("VOREL_CODE"), setup.van_code},
                                            {QStringLiteral("VOREL_PASS"), setup.van_password},
                                            {QStringLiteral("은행코드"), setup.bank_code},
                                            {QStringLiteral("도람구분"), setup.firm_kind}};
  if (setup.login_password)
    branch.append({QStringLiteral("Password"), station::HashLoginPassword(*setup.login_password)});
  if (!layout.file(QStringLiteral("config.ini"), IniText(QStringLiteral("지점"), branch)) ||
      !layout.file(QStringLiteral("com_cfg.ini"),
                   IniText(QStringLiteral("TCP/IP"),
                           {{QStringLiteral("Ip Address"), setup.host},
                            {QStringLiteral("Port No"), QString::number(setup.port)}})))
    return false;
  if (databaseIni) {
    if (!layout.file(QStringLiteral("database.ini"), *databaseIni)) return false;
  } else if (QFileInfo::exists(root.databaseIni()) && !QFile::remove(root.databaseIni())) {
    *error = QStringLiteral("%1 파일을 지울 수 없습니다.").arg(root.databaseIni());
    return false;
  }
  return layout.database();
}

}  // namespace admin
