/*
 * Backs up a station folder into a tar archive with a manifest, checks archives, lists and prunes
 * them, and restores a station from one. BackupStation holds the station lock, copies an SQLite
 * database into a temporary folder, collects the station content, writes everything with checksums
 * to a ".part" file, reads that file back through VerifyArchive and only then gives it its final
 * name. RestoreStation holds the lock, unpacks into a staging folder through ReadArchive, checks
 * both manifests and every checksum, moves the present station aside, moves the staged content in,
 * and hashes each placed file again. ReadTarArchive drives both readers: visit picks a sink for
 * each entry, and done receives that entry's SHA-256.
 */
#include "backup/station_backup.h"

#include "backup/database_snapshot.h"
#include "backup/tar_archive.h"
#include "database.h"
#include "file_modes.h"
#include "ini_file.h"
#include "station_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace backup {
namespace {

// The manifest files are small; anything larger is not one of ours.
constexpr qint64 kManifestLimit = 16 * 1024 * 1024;
// 64 GiB, handed to ReadTarArchive as its size limit. The LL keeps the product in 64 bits, because
// 64 × 1024³ does not fit in an int.
constexpr qint64 kEntryLimit = 64LL * 1024 * 1024 * 1024;

// Built once and shared. It matches the names ArchiveFileName produces, including the "station"
// fallback.
const QRegularExpression& ArchiveNamePattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^kelmarfb-[A-Za-z0-9_]+-\\d{8}-\\d{6}\\.tar\\.gz$"));
  return pattern;
}

// VOREL_CODE from the 지점 section of config.ini, trimmed; empty when the key is missing.
QString StationCode(const station::StationRoot& root) {
  return station::ReadIniText(root.configIni(), QStringLiteral("지점"),
                              QStringLiteral("VOREL_CODE"), QString())
      .trimmed();
}

// QFileInfo::isFile is true for a link to a file, so links are excluded explicitly.
bool IsPlainFile(const QFileInfo& info) { return info.isFile() && !info.isSymLink(); }

// What of the station goes into the archive, as (name in the archive, path); folders with an empty
// path. Links are not followed: what a link names is not the station's.
QList<std::pair<QString, QString>> StationContent(const station::StationRoot& root,
                                                  QStringList* skipped) {
  // Settings files come first; then each data folder is added as a folder entry followed by its
  // sorted content.
  QList<std::pair<QString, QString>> content;
  for (const QString& name : StationSettingsFiles())
    if (IsPlainFile(QFileInfo(root.file(name)))) content.append({name, root.file(name)});
  const QDir base(root.path());
  for (const QString& folder : StationDataFolders()) {
    const QFileInfo top(root.file(folder));
    // A missing or linked data folder is left out completely and does not appear in skipped.
    if (!top.isDir() || top.isSymLink()) continue;
    content.append({folder, QString()});
    QStringList below;
    QDirIterator it(top.filePath(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) below << it.next();
    // Sorting puts every folder before its own content, because a path sorts before any longer
    // path that starts with it ("send/a" < "send/a/b"). It also makes the archive order fixed from
    // run to run.
    below.sort();
    for (const QString& path : below) {
      const QFileInfo info(path);
      const QString name = base.relativeFilePath(path);
      // Links, sockets and other entries that are neither folder nor file are reported in skipped,
      // and so are names IsStationArchiveName refuses, such as a path nine components deep.
      if (info.isSymLink() || !(info.isDir() || info.isFile()) || !IsStationArchiveName(name)) {
        *skipped << name;
        continue;
      }
      // Folders carry an empty path, which BackupStation turns into addFolder.
      content.append({name, info.isDir() ? QString() : path});
    }
  }
  return content;
}

// Sets the station mode on the path and, for a folder, on everything below it, stopping at the
// first failure with its error.
bool ApplyModes(const QString& path, std::optional<gid_t> group, QString* error) {
  if (!station::ApplyStationMode(path, group, error)) return false;
  if (!QFileInfo(path).isDir()) return true;
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    if (!station::ApplyStationMode(it.next(), group, error)) return false;
  return true;
}

// Moves a file or folder; across file systems (a database file the alias keeps elsewhere) by copy.
bool MovePath(const QString& from, const QString& to) {
  // A rename fails across file systems. Only a file then falls back to copy and remove; a folder
  // is not copied, so the move reports failure.
  if (QDir().rename(from, to)) return true;
  if (QFileInfo(from).isDir()) return false;
  return QFile::copy(from, to) && QFile::remove(from);
}

// What a restore read out of an archive into its staging folder.
struct Staged {
  Checksums seen;
  QByteArray info_bytes;
  QByteArray checksum_bytes;
};

std::optional<Staged> ReadArchive(const QString& archive, const QString& staging, QString* error) {
  // memory and out hold the sink target of the entry being read and are shared by visit and done.
  // Each visit resets them, so a file left open by an earlier entry is closed.
  Staged staged;
  QByteArray* memory = nullptr;
  std::unique_ptr<QFile> out;
  QSet<QString> names;
  const auto visit = [&](const TarEntry& entry, QString* why) -> std::optional<TarSink> {
    // names catches a second entry with the same name, so one part of the archive can never
    // replace another.
    if (!IsStationArchiveName(entry.name) || names.contains(entry.name)) {
      *why = QStringLiteral("지점 백업에 있을 수 없는 항목입니다: %1").arg(entry.name);
      return std::nullopt;
    }
    names.insert(entry.name);
    memory = nullptr;
    out.reset();
    if (entry.name == QLatin1String(kInfoName) || entry.name == QLatin1String(kChecksumsName)) {
      // The manifests are collected in memory, so their size is capped before any byte is read.
      if (entry.size > kManifestLimit) {
        *why = QStringLiteral("%1 이(가) 너무 큽니다.").arg(entry.name);
        return std::nullopt;
      }
      memory = entry.name == QLatin1String(kInfoName) ? &staged.info_bytes : &staged.checksum_bytes;
      // The lambda captures the pointer variable, which already points to this entry's buffer.
      return TarSink([&memory](QByteArrayView piece) {
        memory->append(piece);
        return true;
      });
    }
    if (entry.folder) {
      if (!QDir().mkpath(staging + u'/' + entry.name)) {
        *why = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(staging + u'/' + entry.name);
        return std::nullopt;
      }
      return TarSink();
    }
    const QString path = staging + u'/' + entry.name;
    // A failed mkpath shows up as the open error below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    out = std::make_unique<QFile>(path);
    // NewOnly refuses an existing file, so staging never overwrites anything.
    if (!out->open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
      *why = QStringLiteral("파일을 만들 수 없습니다: %1 (%2)").arg(path, out->errorString());
      return std::nullopt;
    }
    QFile* file = out.get();
    return TarSink([file](QByteArrayView piece) {
      return file->write(piece.data(), piece.size()) == piece.size();
    });
  };
  // The staged file is flushed before it is released. Every entry except SHA256SUMS goes into seen
  // with its hash, including backup-info.txt, because BackupStation lists that file in the sums as
  // well.
  const auto done = [&](const TarEntry& entry, const QByteArray& sha, QString* why) {
    if (out && !out->flush()) {
      *why = QStringLiteral("파일을 쓸 수 없습니다: %1").arg(out->fileName());
      return false;
    }
    out.reset();
    if (entry.name != QLatin1String(kChecksumsName)) staged.seen.insert(entry.name, sha);
    return true;
  };
  if (!ReadTarArchive(archive, kEntryLimit, visit, done, error)) return std::nullopt;
  return staged;
}

// Every file of the archive listed with its checksum, and every listed file present.
std::optional<QString> ChecksumFault(const Staged& staged, const Checksums& sums) {
  // Both directions are checked, and the first problem found is returned. A file in the archive
  // that the sums do not list, or whose hash differs, fails the first loop. A listed file that
  // never came fails the second loop.
  for (auto it = staged.seen.cbegin(); it != staged.seen.cend(); ++it) {
    if (!sums.contains(it.key()))
      return QStringLiteral("%1 에 없는 파일이 있습니다: %2")
          .arg(QLatin1String(kChecksumsName), it.key());
    if (sums.value(it.key()) != it.value())
      return QStringLiteral("체크섬이 맞지 않습니다: %1").arg(it.key());
  }
  for (auto it = sums.cbegin(); it != sums.cend(); ++it)
    if (!staged.seen.contains(it.key()))
      return QStringLiteral("보관 파일에 빠진 파일이 있습니다: %1").arg(it.key());
  return std::nullopt;
}

// Returns lower-case hex, the same form as Checksums. An unreadable file gives nullopt, which
// compares unequal to any listed hash.
std::optional<QByteArray> FileSha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return std::nullopt;
  return hash.result().toHex();
}

}  // namespace

// A code with anything outside letters, digits and underscore, or an empty code, becomes
// "station": "A-12" gives "kelmarfb-station-<yyyyMMdd>-<HHmmss>.tar.gz".
QString ArchiveFileName(const QString& station, const QDateTime& when) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
  const QString code = plain.match(station).hasMatch() ? station : QStringLiteral("station");
  return QStringLiteral("kelmarfb-%1-%2.tar.gz")
      .arg(code, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// Reads the archive without writing anything to disk. Only the two manifests are buffered; every
// other entry gets an empty TarSink, and only its hash is kept. seen also serves to detect
// repeated names.
VerifyResult VerifyArchive(const QString& archive) {
  VerifyResult result;
  Staged staged;
  const auto visit = [&](const TarEntry& entry, QString* why) -> std::optional<TarSink> {
    if (!IsStationArchiveName(entry.name) || staged.seen.contains(entry.name)) {
      *why = QStringLiteral("지점 백업에 있을 수 없는 항목입니다: %1").arg(entry.name);
      return std::nullopt;
    }
    QByteArray* memory = entry.name == QLatin1String(kInfoName)        ? &staged.info_bytes
                         : entry.name == QLatin1String(kChecksumsName) ? &staged.checksum_bytes
                                                                       : nullptr;
    if (!memory) return TarSink();
    if (entry.size > kManifestLimit) {
      *why = QStringLiteral("%1 이(가) 너무 큽니다.").arg(entry.name);
      return std::nullopt;
    }
    return TarSink([memory](QByteArrayView piece) {
      memory->append(piece);
      return true;
    });
  };
  const auto done = [&](const TarEntry& entry, const QByteArray& sha, QString*) {
    if (entry.name != QLatin1String(kChecksumsName)) staged.seen.insert(entry.name, sha);
    return true;
  };
  QString error;
  if (!ReadTarArchive(archive, kEntryLimit, visit, done, &error)) {
    result.text = error;
    return result;
  }
  const auto sums = ParseChecksums(staged.checksum_bytes, &error);
  // The info is parsed only when the sums parsed, so error holds the first failure.
  const auto info = sums ? ParseBackupInfo(staged.info_bytes, &error) : std::nullopt;
  if (!sums || !info) {
    result.text = error;
    return result;
  }
  if (const auto fault = ChecksumFault(staged, *sums)) {
    result.text = *fault;
    return result;
  }
  result.ok = true;
  result.info = *info;
  // The sums leave out SHA256SUMS but include backup-info.txt, so one is subtracted. Ten station
  // files plus the database plus the info file make 12 entries and report 11.
  result.files = static_cast<int>(sums->size()) - 1;
  result.text = QStringLiteral("보관 파일의 파일 %1개가 모두 체크섬과 맞습니다.").arg(result.files);
  return result;
}

BackupResult BackupStation(const station::StationRoot& root, const QString& target,
                           const BackupOptions& options) {
  BackupResult result;
  const auto fail = [&result](const QString& why) {
    result.text = QStringLiteral("백업하지 못했습니다.\n%1").arg(why);
    return result;
  };
  // Held for the whole backup, so no send run, receive run or other exchange changes the station
  // half-way.
  station::StationLock lock(root);
  // options.lock_wait bounds how long to wait; the lock is released when lock goes out of scope at
  // return.
  if (!lock.acquire(options.lock_wait)) return fail(lock.errorText());

  result.info.station = StationCode(root);
  result.info.created = QDateTime::currentDateTime();
  result.info.program = options.program;
  const QFileInfo targetInfo(target);
  QString archive = target;
  // A target that is an existing folder, or that ends in '/', gets a generated archive name inside
  // it; any other target is used as the archive path itself.
  if (targetInfo.isDir() || target.endsWith(u'/')) {
    const QString folder = QDir::cleanPath(target);
    if (!QDir().mkpath(folder))
      return fail(QStringLiteral("폴더를 만들 수 없습니다: %1").arg(folder));
    archive = folder + u'/' + ArchiveFileName(result.info.station, result.info.created);
  }
  // An existing archive is never overwritten.
  if (QFileInfo::exists(archive))
    return fail(QStringLiteral("같은 이름의 보관 파일이 이미 있습니다: %1").arg(archive));
  const auto group = station::GroupId(QString::fromLatin1(station::kStationGroup));

  // The work folder sits inside the station root under a name that is neither a settings file nor
  // a data folder, so it is never archived. It is removed, together with the snapshot, when work
  // goes out of scope.
  QTemporaryDir work(root.file(QStringLiteral(".backup-XXXXXX")));
  if (!work.isValid())
    return fail(QStringLiteral("작업 폴더를 만들 수 없습니다: %1").arg(work.errorString()));
  QString error;
  const station::DatabaseAlias alias = station::ResolveAlias(root);
  std::optional<QString> snapshot;
  // Only an SQLite alias gives a snapshot; any other driver marks the archive HeadOffice, and it
  // then holds no database.
  if (alias.driver == u"QSQLITE") {
    snapshot = TakeDatabaseSnapshot(root, work.filePath(QStringLiteral("kelmarfb.db")), &error);
    if (!snapshot) return fail(error);
  } else {
    result.info.database = DatabasePart::HeadOffice;
  }

  QStringList skipped;
  const auto content = StationContent(root, &skipped);
  const QString part = archive + QStringLiteral(".part");
  // A .part file left by an earlier run is removed before writing starts.
  QFile::remove(part);
  Checksums sums;
  {
    TarWriter writer;
    if (!writer.open(part, &error)) return fail(error);
    // Station content goes in first, then the database, then backup-info.txt. SHA256SUMS is
    // written last because it lists the hashes of all the others and is not listed in itself.
    for (const auto& [name, path] : content) {
      if (path.isEmpty()) {
        if (!writer.addFolder(name, &error)) return fail(error);
        continue;
      }
      const auto sha = writer.addFile(name, path, &error);
      if (!sha) return fail(error);
      sums.insert(name, *sha);
    }
    if (snapshot) {
      const auto sha = writer.addFile(QLatin1String(kDatabaseName), *snapshot, &error);
      if (!sha) return fail(error);
      sums.insert(QLatin1String(kDatabaseName), *sha);
    }
    const auto infoSha =
        writer.addBytes(QLatin1String(kInfoName), FormatBackupInfo(result.info), &error);
    if (!infoSha) return fail(error);
    sums.insert(QLatin1String(kInfoName), *infoSha);
    if (!writer.addBytes(QLatin1String(kChecksumsName), FormatChecksums(sums), &error) ||
        !writer.close(&error)) {
      QFile::remove(part);
      return fail(error);
    }
  }
  const VerifyResult verified = VerifyArchive(part);
  // The read-back must agree with what was written: all checksums match, and the same number of
  // files, both counted without backup-info.txt.
  if (!verified.ok || verified.files != sums.size() - 1) {
    QFile::remove(part);
    return fail(
        QStringLiteral("쓴 보관 파일을 다시 읽어 보니 맞지 않습니다: %1").arg(verified.text));
  }
  // The final name appears only after the read-back has passed.
  if (!QFile::rename(part, archive)) {
    QFile::remove(part);
    return fail(QStringLiteral("보관 파일의 이름을 바꿀 수 없습니다: %1").arg(archive));
  }
  if (!station::ApplyStationMode(archive, group, &error)) return fail(error);

  result.ok = true;
  result.archive = archive;
  result.files = static_cast<int>(sums.size()) - 1;
  result.text = QStringLiteral("백업했습니다: %1\n파일 %2개, 체크섬 확인 완료.")
                    .arg(archive)
                    .arg(result.files);
  if (result.info.database == DatabasePart::HeadOffice)
    result.text += QStringLiteral(
        "\n데이터베이스는 본사의 중앙 서버에 있어 본사가 백업합니다. 이 보관 파일에는 설정과 "
        "파일만 들어 있습니다.");
  if (!skipped.isEmpty())
    result.text += QStringLiteral("\n링크이거나 지점 파일이 아니어서 넣지 않은 것: %1")
                       .arg(skipped.join(QStringLiteral(", ")));
  return result;
}

QStringList StationArchives(const QString& folder) {
  QStringList found;
  const QDir dir(folder);
  // Only names of the archive form are kept; the list order is replaced by the sort below.
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed))
    if (ArchiveNamePattern().match(name).hasMatch()) found << dir.filePath(name);
  // Newest first: the names end in the time they were made.
  std::sort(found.begin(), found.end(),
            [](const QString& a, const QString& b) { return a.right(22) > b.right(22); });
  return found;
}

QStringList PruneArchives(const QString& folder, int keep) {
  QStringList removed;
  const QStringList archives = StationArchives(folder);
  // The newest keep archives stay and the rest are removed. With keep 3 and five archives, the two
  // oldest go; a negative keep counts as 0 and removes all. Only files actually removed are
  // returned.
  for (qsizetype i = std::max(keep, 0); i < archives.size(); ++i)
    if (QFile::remove(archives[i])) removed << archives[i];
  return removed;
}

// The archive's code, its creation time and this station's code, with a marker for each missing
// code.
QString RestoreQuestion(const BackupInfo& archive, const QString& station) {
  return QStringLiteral(
             "%1 지점의 %2 백업으로 이 지점(%3)을 되돌립니다.\n"
             "지금의 설정, 파일과 데이터베이스는 restore-aside 폴더로 옮겨 둡니다.\n"
             "자료송수신과 다른 창을 모두 닫았습니까? 복원하시겠습니까?")
      .arg(archive.station.isEmpty() ? QStringLiteral("(코드 없음)") : archive.station,
           archive.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
           station.isEmpty() ? QStringLiteral("코드 없음") : station);
}

RestoreResult RestoreStation(const station::StationRoot& root, const QString& archive,
                             const RestoreOptions& options) {
  RestoreResult result;
  const auto stop = [&result](RestoreOutcome outcome, const QString& why) {
    result.outcome = outcome;
    result.text = QStringLiteral("복원하지 않았습니다.\n%1").arg(why);
    return result;
  };
  station::StationLock lock(root);
  // Unlike a backup, the lock is taken with acquire's default wait.
  if (!lock.acquire()) return stop(RestoreOutcome::StationBusy, lock.errorText());
  const station::DatabaseAlias current = station::ResolveAlias(root);
  // Only an SQLite database can be tested; if another process holds it open, nothing is touched
  // and the result is StationBusy.
  if (current.driver == u"QSQLITE" && DatabaseInUse(current.database))
    return stop(RestoreOutcome::StationBusy,
                QStringLiteral("다른 프로그램이 지점의 데이터베이스를 열어 두고 있습니다 (%1). "
                               "자료송수신과 모든 창을 닫은 뒤 다시 하십시오.")
                    .arg(current.database));

  // Everything is unpacked here first. Whatever is left here after the moves is removed with
  // staging.
  QTemporaryDir staging(root.file(QStringLiteral(".restore-XXXXXX")));
  if (!staging.isValid())
    return stop(RestoreOutcome::Failed,
                QStringLiteral("작업 폴더를 만들 수 없습니다: %1").arg(staging.errorString()));
  QString error;
  const auto staged = ReadArchive(archive, staging.path(), &error);
  // A BadArchive outcome means the station has not been changed in any way.
  if (!staged) return stop(RestoreOutcome::BadArchive, error);
  const auto sums = ParseChecksums(staged->checksum_bytes, &error);
  const auto info = sums ? ParseBackupInfo(staged->info_bytes, &error) : std::nullopt;
  if (!sums || !info) return stop(RestoreOutcome::BadArchive, error);
  if (const auto fault = ChecksumFault(*staged, *sums))
    return stop(RestoreOutcome::BadArchive, *fault);
  result.info = *info;
  const QString stagedDatabase = staging.filePath(QLatin1String(kDatabaseName));
  if (info->database == DatabasePart::Sqlite) {
    // An archive that says it holds an SQLite database must list it in its sums, and the staged
    // copy must pass the integrity check before anything is moved.
    if (!sums->contains(QLatin1String(kDatabaseName)))
      return stop(RestoreOutcome::BadArchive,
                  QStringLiteral("보관 파일에 데이터베이스가 없습니다."));
    if (!CheckDatabaseFile(stagedDatabase, &error)) return stop(RestoreOutcome::BadArchive, error);
  }

  const QString station = StationCode(root);
  // The code check is skipped when options.other_station is set or when this station has no code;
  // an archive without a code then still differs from a coded station.
  if (!options.other_station && !station.isEmpty() && station != info->station)
    return stop(
        RestoreOutcome::OtherStation,
        QStringLiteral("다른 지점(VOREL 코드 %1)의 백업입니다. 이 지점은 %2 입니다.")
            .arg(info->station.isEmpty() ? QStringLiteral("없음") : info->station, station));
  // confirm is optional; an empty function restores without asking.
  if (options.confirm && !options.confirm(*info, station))
    return stop(RestoreOutcome::Declined, QStringLiteral("복원을 취소했습니다."));

  // The station as it is now goes aside whole before anything of the archive takes its place.
  const auto group = station::GroupId(QString::fromLatin1(station::kStationGroup));
  result.aside =
      root.file(QStringLiteral("restore-aside-") +
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  if (!QDir().mkpath(result.aside) || !station::ApplyStationMode(result.aside, group, &error))
    return stop(RestoreOutcome::Failed,
                QStringLiteral("이전 상태를 둘 폴더를 만들 수 없습니다: %1").arg(result.aside));
  // From here on the station may be half changed, so failures report Failed and name the aside
  // folder that holds the earlier state.
  const auto failed = [&](const QString& why) {
    result.outcome = RestoreOutcome::Failed;
    result.text = QStringLiteral("복원이 끝나지 못했습니다.\n%1\n이전 상태는 %2 에 있습니다.")
                      .arg(why, result.aside);
    return result;
  };
  const QStringList places = StationSettingsFiles() + StationDataFolders();
  for (const QString& name : places) {
    const QString path = root.file(name);
    // A dangling link does not exist but is still a link, so it too is moved aside.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
      if (!MovePath(path, result.aside + u'/' + name))
        return failed(QStringLiteral("옮길 수 없습니다: %1").arg(path));
  }
  // Only the places present in staging come back. A place that the archive lacks stays empty,
  // because its old content is already aside.
  for (const QString& name : places) {
    const QString from = staging.filePath(name);
    if (!QFileInfo::exists(from)) continue;
    if (!MovePath(from, root.file(name)) || !ApplyModes(root.file(name), group, &error))
      return failed(QStringLiteral("놓을 수 없습니다: %1 %2").arg(root.file(name), error));
  }

  // The database goes where the restored settings' alias names it.
  const station::DatabaseAlias restored = station::ResolveAlias(root);
  QString databasePath;
  // The database is placed only when the archive holds one and the restored settings still name an
  // SQLite file. The old file and its -wal, -shm and -journal companions are moved aside first, so
  // none of them is left beside the restored file.
  if (info->database == DatabasePart::Sqlite && restored.driver == u"QSQLITE") {
    databasePath = restored.database;
    const QString asideDb = result.aside + QStringLiteral("/db");
    QDir().mkpath(asideDb);
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
      const QString path = databasePath + suffix;
      if (QFileInfo::exists(path) && !MovePath(path, asideDb + u'/' + QFileInfo(path).fileName()))
        return failed(QStringLiteral("옮길 수 없습니다: %1").arg(path));
    }
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    if (!MovePath(stagedDatabase, databasePath) ||
        !station::ApplyStationMode(databasePath, group, &error))
      return failed(
          QStringLiteral("데이터베이스를 놓을 수 없습니다: %1 %2").arg(databasePath, error));
  }

  // What was placed is read back against the manifest.
  for (auto it = sums->cbegin(); it != sums->cend(); ++it) {
    // backup-info.txt is listed but never placed, so it has nothing to check. A database that was
    // not placed is skipped too; folders are not in the sums at all.
    if (it.key() == QLatin1String(kInfoName)) continue;
    const bool database = it.key() == QLatin1String(kDatabaseName);
    if (database && databasePath.isEmpty()) continue;
    const QString path = database ? databasePath : root.file(it.key());
    if (FileSha256(path) != it.value())
      return failed(QStringLiteral("복원한 파일이 체크섬과 맞지 않습니다: %1").arg(path));
  }

  result.outcome = RestoreOutcome::Restored;
  result.text =
      QStringLiteral("%1 의 백업(%2)으로 복원했습니다.\n이전 상태는 %3 에 있습니다.")
          .arg(info->station, info->created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
               result.aside);
  // The message tells apart an archive with no database from an archive whose database was not
  // placed because the restored settings point to a central server.
  if (info->database == DatabasePart::HeadOffice)
    result.text += QStringLiteral(
        "\n데이터베이스는 본사의 중앙 서버에 있어 본사가 백업하고 복원합니다. 설정과 파일만 "
        "복원했습니다.");
  else if (databasePath.isEmpty())
    result.text += QStringLiteral(
        "\n지점의 데이터베이스가 본사의 중앙 서버에 있어 보관 파일의 데이터베이스는 놓지 "
        "않았습니다.");
  return result;
}

}  // namespace backup
