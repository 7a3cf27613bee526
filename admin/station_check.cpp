/*
 * Runs the station checks in a fixed order and collects CheckLine results, each marked ok or
 * carrying advice on what to do. Checker holds the root and options by reference and appends every
 * finding through add, so the list follows the order of calls in run. Each settings file is read
 * and parsed once, and the parsed file feeds the key, login password and VAN host checks; a file
 * that fails to load skips those dependants. The database check registers a named connection and
 * removes it before returning, so each call starts fresh.
 */
#include "station_check.h"

#include "cp949.h"
#include "database.h"
#include "file_modes.h"
#include "host_key_path.h"
#include "ini_file.h"
#include "link_check_process.h"
#include "station_access.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <cerrno>

namespace admin {
namespace {

// Name under which QSqlDatabase registers the check's connection. database() removes it again, so
// repeated checks in one process do not collide.
constexpr char kConnection[] = "kelmar-station-check";

// Every enumerator has a case; the empty string is reached only by a value outside the enum.
QString ItemName(CheckItem item) {
  switch (item) {
    case CheckItem::ConfigIni:
      return QStringLiteral("config.ini");
    case CheckItem::ConfigKeys:
      return QStringLiteral("config.ini 키");
    case CheckItem::LoginPassword:
      return QStringLiteral("로그인 암호");
    case CheckItem::ComCfgIni:
      return QStringLiteral("com_cfg.ini");
    case CheckItem::ComCfgKeys:
      return QStringLiteral("com_cfg.ini 키");
    case CheckItem::Database:
      return QStringLiteral("데이터베이스");
    case CheckItem::Tables:
      return QStringLiteral("테이블");
    case CheckItem::Isolation:
      return QStringLiteral("다른 지점");
    case CheckItem::Cipher:
      return QStringLiteral("암호 라이브러리");
    case CheckItem::ProgramFolder:
      return QStringLiteral("프로그램 폴더");
    case CheckItem::VanHost:
      return QStringLiteral("VAN 호스트");
    case CheckItem::StationModes:
      return QStringLiteral("지점 폴더 권한");
    case CheckItem::DiskSpace:
      return QStringLiteral("디스크 공간");
  }
  return QString();
}

// "업무개시 09:12:03 (41 ms) VAN 호스트가 ..."
QString LinkLineText(const station::LinkCheckLine& line) {
  // Help desk advice carries no time or duration, so it shows as the step name and the text alone.
  if (line.step == station::LinkCheckStep::HelpDesk)
    return station::LinkCheckStepName(line.step) + QStringLiteral(": ") + line.text;
  return QStringLiteral("%1 %2 (%3 ms) %4")
      .arg(station::LinkCheckStepName(line.step), line.at.toString(u"HH:mm:ss"))
      .arg(line.elapsed_ms)
      .arg(line.text);
}

// lstat reports a symbolic link as itself rather than its target, which lets the mode checks see
// links. On failure exists is false and the zeroed stat is returned.
struct stat StatOf(const QString& path, bool* exists) {
  struct stat info {};
  *exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
  return info;
}

class Checker {
 public:
  Checker(const station::StationRoot& root, const CheckOptions& options)
      : root_(root), options_(options), group_(station::GroupId(options.group)) {}

  // A check that needs a parsed settings file is skipped when that file failed to load, leaving
  // the load failure as the file's only line. The database, cipher, folder and disk checks run
  // regardless.
  QList<CheckLine> run() {
    const auto config = settingsFile(CheckItem::ConfigIni, root_.configIni());
    if (config) {
      keys(CheckItem::ConfigKeys, *config, QStringLiteral("지점"),
           {QStringLiteral("VOREL_CODE"), QStringLiteral("VOREL_PASS"), QStringLiteral("은행코드"),
            QStringLiteral("도람구분")});
      loginPassword(*config);
    }
    const auto comCfg = settingsFile(CheckItem::ComCfgIni, root_.comCfgIni());
    if (comCfg)
      keys(CheckItem::ComCfgKeys, *comCfg, QStringLiteral("TCP/IP"),
           {QStringLiteral("Ip Address"), QStringLiteral("Port No")});
    database();
    cipher();
    programFolder();
    if (comCfg) vanHost(*comCfg);
    stationModes();
    diskSpace();
    return lines_;
  }

 private:
  // Lines keep the order of the calls, and a check may add none, one or several.
  void add(CheckItem item, bool ok, const QString& text) { lines_.append({item, ok, text}); }

  // Adds exactly one line for the file: missing, denied, unreadable, saved as UTF-8, or OK. Only
  // in the OK case does it return the parsed file.
  std::optional<station::IniFile> settingsFile(CheckItem item, const QString& path) {
    const station::PathReach reach = station::ReachPath(path);
    if (reach.reach == station::Reach::Missing) {
      add(item, false,
          QStringLiteral("%1 파일이 없습니다. kelmar-station init으로 만드십시오.").arg(path));
      return std::nullopt;
    }
    QFile file(path);
    // When ReachPath already says Denied, the file is never opened. Otherwise a failed open counts
    // as denied only if access also fails with EACCES; errno is read right after access.
    if (reach.reach == station::Reach::Denied ||
        (!file.open(QIODevice::ReadOnly) &&
         ::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES)) {
      add(item, false, station::DeniedText(path));
      return std::nullopt;
    }
    // The open failed for some reason other than missing read permission, so Qt's own error text
    // is shown.
    if (!file.isOpen()) {
      add(item, false,
          QStringLiteral("%1 파일을 읽을 수 없습니다 (%2). 권한을 확인하십시오.")
              .arg(path, file.errorString()));
      return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (station::IsUtf8NotCp949(bytes)) {
      add(item, false,
          QStringLiteral("%1 파일이 UTF-8로 저장되어 있습니다. CP949(EUC-KR)로 다시 "
                         "저장하십시오 (iconv -f UTF-8 -t CP949).")
              .arg(path));
      return std::nullopt;
    }
    add(item, true, QStringLiteral("%1 (CP949)").arg(path));
    return station::IniFile(bytes);
  }

  void keys(CheckItem item, const station::IniFile& ini, const QString& section,
            const QStringList& names) {
    QStringList missing;
    for (const QString& name : names) {
      // Section and key are matched as CP949 bytes, the file's encoding. A key that is present but
      // has an empty value counts as missing.
      const auto value = ini.value(station::cp949::Encode(section), station::cp949::Encode(name));
      if (!value || value->isEmpty()) missing << name;
    }
    // The port is judged only when every key is present. A non-number reads as 0, so both "Port
    // No=abc" and "Port No=70000" add "Port No (1-65535)".
    if (item == CheckItem::ComCfgKeys && missing.isEmpty()) {
      const int port = ini.value("TCP/IP", "Port No").value_or(QByteArray()).toInt();
      if (port < 1 || port > 65535) missing << QStringLiteral("Port No (1-65535)");
    }
    if (missing.isEmpty())
      add(item, true, QStringLiteral("[%1] %2").arg(section, names.join(QStringLiteral(", "))));
    else
      add(item, false,
          QStringLiteral("[%1] 섹션에 %2 값이 없습니다.")
              .arg(section, missing.join(QStringLiteral(", "))));
  }

  void loginPassword(const station::IniFile& ini) {
    // Only the pbkdf2-sha256$ prefix is tested; any other non-empty value is reported as plain
    // text.
    const auto value = ini.value(station::cp949::Encode(u"지점"), "Password");
    if (!value || value->isEmpty())
      add(CheckItem::LoginPassword, false,
          QStringLiteral(
              "지점의 로그인 암호가 없어 공장 출고 암호로 열립니다. kelmarfb의 비밀번호변경으로 "
              "바꾸거나 kelmar-station init --overwrite --login-password로 정하십시오."));
    else if (!value->startsWith("pbkdf2-sha256$"))
      add(CheckItem::LoginPassword, false,
          QStringLiteral("로그인 암호가 평문으로 저장되어 있습니다. kelmarfb의 비밀번호변경으로 "
                         "다시 정하십시오."));
    else
      add(CheckItem::LoginPassword, true, QStringLiteral("해시로 저장됨"));
  }

  void database() {
    // An empty schema means every listed table counts and the isolation check is skipped.
    const station::DatabaseAlias alias = station::ResolveAlias(root_);
    QString why;
    QStringList missing;
    std::optional<QStringList> readable;
    bool open = false;
    {
      auto db = station::OpenStationDatabase(root_, QString::fromLatin1(kConnection), &why);
      if (db) {
        open = true;
        QStringList present;
        // On a chain's central database the driver lists every schema's tables ("schema.table");
        // only the station's own count. The driver leaves "public" out of the name.
        for (const QString& table : db->tables()) {
          // For example, "station7.kinhistory" counts only when alias.schema is station7, while a
          // bare "KinHistory" belongs to public. Names are compared lowercased.
          const QString schema =
              table.contains(u'.') ? table.section(u'.', 0, 0) : QStringLiteral("public");
          if (alias.schema.isEmpty() || schema == alias.schema)
            present << table.section(u'.', -1).toLower();
        }
        for (const QString& table : station::StationSchemaTables())
          if (!present.contains(table)) missing << table;
        // readable stays nullopt both when the schema is empty and when the catalog query fails;
        // in the second case why holds the query's error.
        if (!alias.schema.isEmpty()) readable = otherStationsReadable(*db, alias.schema, &why);
        db->close();
      }
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
    // Here why holds the failure reported by OpenStationDatabase.
    if (!open) {
      add(CheckItem::Database, false,
          QStringLiteral("%1 에 연결할 수 없습니다: %2. database.ini와 서버를 확인하거나 "
                         "kelmar-station init으로 만드십시오.")
              .arg(alias.database, why));
      return;
    }
    add(CheckItem::Database, true, QStringLiteral("%1 (%2)").arg(alias.database, alias.driver));
    if (missing.isEmpty())
      add(CheckItem::Tables, true,
          QStringLiteral("%1개 테이블").arg(station::StationSchemaTables().size()));
    else
      add(CheckItem::Tables, false,
          QStringLiteral("테이블이 없습니다: %1. kelmar-initdb %2 로 만드십시오.")
              .arg(missing.join(QStringLiteral(", ")), root_.path()));
    if (alias.schema.isEmpty()) return;
    // nullopt here means the catalog query failed. A non-empty list names at most five schemas.
    if (!readable)
      add(CheckItem::Isolation, false,
          QStringLiteral("다른 지점의 자료에 닿는지 알 수 없습니다: %1").arg(why));
    else if (!readable->isEmpty())
      add(CheckItem::Isolation, false,
          QStringLiteral("이 지점의 데이터베이스 역할(%1)이 다른 지점의 자료를 읽을 수 있습니다: "
                         "%2. 본사가 kelmar-chain add-station 으로 만든 이 지점만의 역할을 "
                         "database.ini의 user에 쓰십시오.")
              .arg(alias.user, readable->mid(0, 5).join(QStringLiteral(", "))));
    else
      add(CheckItem::Isolation, true, QStringLiteral("다른 지점과 본사 스키마를 읽을 수 없음"));
  }

  // The schemas besides the station's own whose tables its role may read: another station's
  // (one holding the history table) or the head office's summary. nullopt when the catalog
  // cannot be read.
  static std::optional<QStringList> otherStationsReadable(const QSqlDatabase& db,
                                                          const QString& own, QString* why) {
    // Lists, by name, each schema other than own where the current role has USAGE and may SELECT
    // from a table, view or partitioned table. That relation must either be named kinhistory or
    // lie in the chain schema. own is passed as a bound value, not spliced into the text.
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT DISTINCT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname <> ? AND (c.relname = 'kinhistory' OR n.nspname = 'chain') "
        "AND c.relkind IN ('r', 'v', 'p') AND has_schema_privilege(n.oid, 'USAGE') "
        "AND has_table_privilege(c.oid, 'SELECT') ORDER BY 1"));
    query.addBindValue(own);
    if (!query.exec()) {
      *why = query.lastError().text();
      return std::nullopt;
    }
    QStringList schemas;
    while (query.next()) schemas << query.value(0).toString();
    return schemas;
  }

  // The library is checked first and then the key; only the first failure found is reported.
  void cipher() {
    const QString library = root_.programFile(QStringLiteral("libVRRsaSeed.so"));
    const QString key = root_.hostPublicKey();
    if (!QFileInfo::exists(library)) {
      add(CheckItem::Cipher, false,
          QStringLiteral("%1 파일이 없습니다. 패키지를 다시 설치하십시오.").arg(library));
      return;
    }
    QFile pem(key);
    if (!pem.open(QIODevice::ReadOnly)) {
      // For a package install the advice names the configured key path; otherwise it repeats the
      // path that failed to open.
      const bool installed =
          vr_rsa_seed::IsPackageProgramFolder(QFile::encodeName(root_.programPath()).toStdString());
      add(CheckItem::Cipher, false,
          QStringLiteral("VAN 호스트의 공개키 %1 이(가) 없습니다. VAN 사업자에게 받은 공개키를 "
                         "%2 에 두십시오.")
              .arg(key, installed ? QString::fromLatin1(vr_rsa_seed::kConfiguredHostKey) : key));
      return;
    }
    const QByteArray bytes = pem.readAll();
    BIO* bio = BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()));
    // A missing or unparsable key leaves parsed null, and rsa is then false. Both free calls
    // accept null, so every path frees the same way.
    EVP_PKEY* parsed = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    const bool rsa = parsed && EVP_PKEY_is_a(parsed, "RSA");
    EVP_PKEY_free(parsed);
    BIO_free(bio);
    if (!rsa)
      add(CheckItem::Cipher, false, QStringLiteral("%1 은(는) RSA 공개키가 아닙니다.").arg(key));
    else
      add(CheckItem::Cipher, true, QStringLiteral("%1, %2").arg(library, key));
  }

  // Libraries are loaded from the program folder: anyone who may write there may run code as the
  // clerk.
  void programFolder() {
    // Looks at the folder itself and at the files directly inside it, not at subfolders. lstat
    // judges a link's own mode, and at most three paths are named.
    QStringList writable;
    const auto look = [&](const QString& path) {
      bool exists = false;
      const struct stat info = StatOf(path, &exists);
      if (exists && (info.st_mode & (S_IWGRP | S_IWOTH))) writable << path;
    };
    look(root_.programPath());
    QDirIterator files(root_.programPath(), QDir::Files | QDir::System);
    while (files.hasNext()) look(files.next());
    if (writable.isEmpty())
      add(CheckItem::ProgramFolder, true, root_.programPath());
    else
      add(CheckItem::ProgramFolder, false,
          QStringLiteral("그룹이나 다른 사용자가 쓸 수 있습니다: %1. chmod go-w 하십시오.")
              .arg(writable.mid(0, 3).join(QStringLiteral(", "))));
  }

  // The link is proven by the link program itself, so the test takes exactly the paths of a real
  // run: one line per step, each with its time, and the advice for the VAN's help desk.
  void vanHost(const station::IniFile& comCfg) {
    const QString host =
        QString::fromLatin1(comCfg.value("TCP/IP", "Ip Address").value_or(QByteArray()));
    const int port = comCfg.value("TCP/IP", "Port No").value_or(QByteArray()).toInt();
    // An address that cannot be tested is reported even with prove_link off. With a usable address
    // and prove_link off, no VanHost line is added at all.
    if (host.isEmpty() || port < 1 || port > 65535) {
      add(CheckItem::VanHost, false,
          QStringLiteral("com_cfg.ini에 주소가 없어 확인하지 못했습니다."));
      return;
    }
    if (!options_.prove_link) return;
    station::LinkCheckProcess test(root_);
    QString error;
    bool failed = false;
    // Each line the link program reports is added as it arrives. A step counts as ok unless it
    // failed, and help desk advice always shows as an error line.
    const int status = test.run(
        [&](const station::LinkCheckLine& line) {
          failed = failed || line.result == station::LinkCheckResult::Fail;
          // The help desk's advice follows a failed step and reads as part of it.
          add(CheckItem::VanHost,
              line.step != station::LinkCheckStep::HelpDesk &&
                  line.result != station::LinkCheckResult::Fail,
              LinkLineText(line));
        },
        options_.link_timeout_ms, &error);
    // A launch error takes precedence. Otherwise a nonzero exit adds its own line only when no
    // step already reported a failure, so one fault is not told twice.
    if (!error.isEmpty())
      add(CheckItem::VanHost, false, QStringLiteral("연결 시험을 하지 못했습니다: %1").arg(error));
    else if (status != 0 && !failed)
      add(CheckItem::VanHost, false,
          QStringLiteral("연결 시험이 종료 상태 %1로 끝났습니다.").arg(status));
  }

  // Settings, the database, logs and received files hold passwords and account data: nothing in
  // the station folder is for other users, and the clerks' group must be able to work in it.
  void stationModes() {
    // A folder this user cannot list would pass unseen.
    if (::access(QFile::encodeName(root_.path()).constData(), R_OK | X_OK) != 0) {
      add(CheckItem::StationModes, false, station::DeniedText(root_.path()));
      return;
    }
    QStringList open, closed, links, unreadable;
    // Links are listed and not judged further. An unreadable directory is recorded, but its own
    // mode is still checked, and any other-user bit marks the path open. The group rules apply
    // only when the group resolved.
    const auto look = [&](const QString& path) {
      bool exists = false;
      const struct stat info = StatOf(path, &exists);
      if (!exists) return;
      if (S_ISLNK(info.st_mode)) {
        links << path;
        return;
      }
      if (S_ISDIR(info.st_mode) && ::access(QFile::encodeName(path).constData(), R_OK | X_OK) != 0)
        unreadable << path;
      if (info.st_mode & S_IRWXO) open << path;
      if (!group_) return;
      // Example: a folder with mode 0750 and the right group has need 02070, but mode & need is
      // 00050, so it is closed. A file with mode 0660 has need 0060 and passes.
      const mode_t need = S_ISDIR(info.st_mode) ? (S_ISGID | S_IRWXG) : (S_IRGRP | S_IWGRP);
      if (info.st_gid != *group_ || (info.st_mode & need) != need) closed << path;
    };
    look(root_.path());
    // Walks every entry below the root, hidden ones included. It does not descend through linked
    // folders, because FollowSymlinks is not set.
    QDirIterator all(root_.path(),
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) look(all.next());
    // Shows the first three paths and then a count of the rest: five paths give three names and "
    // 외 2개".
    const auto some = [](const QStringList& paths) {
      return paths.mid(0, 3).join(QStringLiteral(", ")) +
             (paths.size() > 3 ? QStringLiteral(" 외 %1개").arg(paths.size() - 3) : QString());
    };
    if (!open.isEmpty())
      add(CheckItem::StationModes, false,
          QStringLiteral("다른 사용자가 읽을 수 있습니다: %1. chmod -R o-rwx %2 하십시오.")
              .arg(some(open), root_.path()));
    if (!closed.isEmpty())
      add(CheckItem::StationModes, false,
          QStringLiteral("%1 그룹이 쓸 수 없습니다: %2. chgrp -R %1 %3; 폴더는 chmod 2770, 파일은 "
                         "chmod 0660 하십시오.")
              .arg(options_.group, some(closed), root_.path()));
    // The programs refuse to work through a link: whoever may write in the folder could point a
    // settings file or a folder anywhere another user (root among them) then writes.
    if (!links.isEmpty())
      add(CheckItem::StationModes, false,
          QStringLiteral("심볼릭 링크가 있습니다: %1. 링크를 지우고 kelmar-station init "
                         "--overwrite로 다시 만드십시오.")
              .arg(some(links)));
    if (!unreadable.isEmpty())
      add(CheckItem::StationModes, false,
          QStringLiteral("읽을 수 없어 점검하지 못했습니다: %1. 권한을 확인하십시오.")
              .arg(some(unreadable)));
    // The single OK line appears only when all four lists are empty; each non-empty list has
    // already added its own error line.
    if (open.isEmpty() && closed.isEmpty() && links.isEmpty() && unreadable.isEmpty())
      add(CheckItem::StationModes, true,
          group_ ? QStringLiteral("폴더 2770, 파일 0660, 그룹 %1").arg(options_.group)
                 : QStringLiteral("다른 사용자에게 닫혀 있음"));
  }

  void diskSpace() {
    // The space measured is that of the volume holding the station folder, as available to this
    // user.
    const QStorageInfo storage(root_.path());
    const qint64 free = storage.bytesAvailable();
    // MB is rounded down by integer division, while the comparison uses bytes. For example,
    // 209715199 bytes shows as 199 MB and fails the default 200 MiB minimum.
    const QString amount = QStringLiteral("%1 MB").arg(free / (1024 * 1024));
    if (free >= options_.minimum_free_bytes)
      add(CheckItem::DiskSpace, true, QStringLiteral("%1 남음").arg(amount));
    else
      add(CheckItem::DiskSpace, false,
          QStringLiteral("%1 만 남았습니다. 지난 자료를 지우거나 디스크를 늘리십시오.")
              .arg(amount));
  }

  // Held by reference, so a Checker must not outlive the root and options it was built with.
  const station::StationRoot& root_;
  const CheckOptions& options_;
  // nullopt when GroupId gives no id, which turns off the group checks in stationModes.
  std::optional<gid_t> group_;
  QList<CheckLine> lines_;
};

}  // namespace

// A fresh Checker is built per call, so findings never carry over between calls.
QList<CheckLine> CheckStation(const station::StationRoot& root, const CheckOptions& options) {
  return Checker(root, options).run();
}

// Both prefixes take five terminal columns, since each Hangul syllable is two columns wide.
QString FormatCheckLine(const CheckLine& line) {
  return (line.ok ? QStringLiteral("OK   ") : QStringLiteral("오류 ")) + ItemName(line.item) +
         QStringLiteral(": ") + line.text;
}

}  // namespace admin
