#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace station {

// A name that came from outside (an institution code, a serial number, a date from the VAN host)
// may become one component of a path only when it is not empty, holds no path or drive separator
// and is not a way up ("..").
bool IsSafePathComponent(QStringView component);

// The two folders of a station. The program folder holds what only an administrator may change:
// the programs, the cipher library with vanhost.pub.pem beside it, the module libraries, the
// default pictures and help text. The station folder holds everything the station writes: the
// settings, the database, send/, temp/, recv/, log/, and pictures or a readme.txt that replace the
// defaults. A development build, the demo and the tests keep both in one folder.
class StationRoot {
 public:
  explicit StationRoot(QString dir);  // one folder for both
  StationRoot(QString programDir, QString stationDir);

  // The folder of the running program, and the station folder it is told about.
  static StationRoot installed();
  // The station folder: rootVariable (KELMARFB_ROOT) when set, else, for a program running from
  // the package's program folder only, the absolute path on the first line of pointerFile
  // (/etc/kelmarfb/station) when that file names one, else programDir. A build or a copy of the
  // programs elsewhere never works on the installed station by chance.
  static StationRoot locate(const QString& programDir, const QString& rootVariable,
                            const QString& pointerFile, const QString& packageProgramDir);

  // Where the station folder was said to be, passed on to the programs the shell starts.
  static constexpr char kRootVariable[] = "KELMARFB_ROOT";
  // Names another pointer file than the system's; only the tests set it.
  static constexpr char kTestPointerVariable[] = "KELMARFB_TEST_POINTER_FILE";
  static QString systemPointerFile() { return QStringLiteral("/etc/kelmarfb/station"); }

  // The station folder and a file directly in it.
  const QString& path() const { return root_; }
  QString file(const QString& name) const;

  const QString& programPath() const { return program_; }
  QString programFile(const QString& name) const;
  // The VAN host's public key the cipher library in the program folder reads
  // (vr_rsa_seed::HostPublicKeyPath: /etc/kelmarfb/vanhost.pub.pem for the package's programs).
  QString hostPublicKey() const;
  // A picture or help file of the shell: the station folder's copy when there is one, else the
  // program folder's default.
  QString shellAsset(const QString& name) const;

  QString configIni() const { return file(QStringLiteral("config.ini")); }
  QString comCfgIni() const { return file(QStringLiteral("com_cfg.ini")); }
  QString databaseIni() const { return file(QStringLiteral("database.ini")); }
  QString defaultDatabaseFile() const;  // db/kelmarfb.db

  // send/yyyymm/dd/<code>.dat for a trade date "yyyymmdd": the first six characters name the month
  // folder, the rest the day folder.
  std::optional<QString> sendFile(const QString& tradeDate, const QString& institutionCode) const;

  QString tempDir() const;
  std::optional<QString> tempFile(const QString& baseName) const;  // temp/<baseName>.txt

  // recv/20yymm/dd/<code>.dat
  std::optional<QString> receiveArchiveDir(const QString& yy, const QString& mm,
                                           const QString& dd) const;
  std::optional<QString> receiveArchiveFile(const QString& yy, const QString& mm, const QString& dd,
                                            const QString& institutionCode) const;

  QString logDir() const;
  QString logMonthDir(const QDate& day) const;  // log/yyyymm
  QString logDayFile(const QDate& day) const;   // log/yyyymm/dd.log

 private:
  QString program_;
  QString root_;
};

}  // namespace station
