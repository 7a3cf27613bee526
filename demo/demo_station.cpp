/*
 * Lays out a demo station on disk: CP949 settings files with CR LF line ends, a new station
 * database with its schema, trade names and holidays, the institution and payroll registers, one
 * prepared transfer for each kDemoFiles entry, two pictures and the manual. MakeDemoStation runs
 * these steps in that order and stops at the first one that fails, leaving that step's message in
 * *error. Registers and transfers are written into the database that was opened and given its
 * schema just before. Under the lettered layout, institution codes get the same trailing '0' in
 * both the registers and the transfers, so each DemoFile refers to the same institution in both.
 */
#include "demo_station.h"

#include "cp949.h"
#include "database.h"
#include "ini_file.h"
#include "registers/account_groups.h"
#include "registers/institutions.h"
#include "station_defaults.h"
#include "tables.h"
#include "trade_codes.h"
#include "transfer/prepare_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace demo {
namespace {

using station::Table;

// One demo transfer file: its trade code and institution, how many account lines to generate, and
// the first line's amount, which also shifts the generated account numbers.
struct DemoFile {
  const char* tradeCode;
  const char* institutionCode;
  int records;
  qint64 firstAmount;
};

// A day at the branch: three deposit files and two withdrawal files.
const DemoFile kDemoFiles[] = {
    {"91", "1000001", 25, 150000}, {"70", "1000002", 12, 2300000}, {"80", "1000003", 5, 480000},
    {"92", "2000001", 30, 35000},  {"01", "2000002", 8, 12000},
};

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
  // The parent folders are created first; the result of mkpath is not checked, so a failure there
  // surfaces as the open error below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A short write also counts as a failure, so a partly written file is reported rather than
  // passed.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

// Converts LF to CR LF and encodes the text as CP949 bytes, the form used for both ini files and
// the manual.
QByteArray crlf(const QString& text) {
  QString t = text;
  t.replace(u'\n', QStringLiteral("\r\n"));
  return station::cp949::Encode(t);
}

bool writeSettings(const station::StationRoot& root, const DemoOptions& o, QString* error) {
  const QString config =
      QStringLiteral(
          "; 지점 설정 (데모)\n[지점]\nVOREL_CODE=%1\nVOREL_PASS=%2\n"
          "은행코드=%3\n도람구분=%4\nPassword=%5\n")
          .arg(o.vanUserCode, o.vanPassword, o.bankCode, o.firmKind, o.loginPassword);
  const QString comCfg =
      QStringLiteral("[TCP/IP]\nIp Address=%1\nPort No=%2\n").arg(o.hostAddress).arg(o.hostPort);
  // The && stops at the first failed write, so comCfg is not written when config fails and error
  // keeps the first message.
  return writeFile(root.configIni(), crlf(config), error) &&
         writeFile(root.comCfgIni(), crlf(comCfg), error);
}

bool insert(const QSqlDatabase& db, Table table, const station::Assignments& values,
            QString* error) {
  const station::SqlResult r = station::InsertByColumn(db, table, values);
  if (!r.ok) *error = r.error;
  return r.ok;
}

// The accounts as a clerk would type them; a few end in 7, which the simulated bank refuses.
QList<transfer::InputLine> demoAccounts(const DemoFile& f) {
  QList<transfer::InputLine> lines;
  for (int i = 0; i < f.records; ++i)
    lines.append({i + 1, QString::number(110200300000LL + i * 37 + f.firstAmount % 97),
                  QString::number(f.firstAmount + i * 1000)});
  return lines;
}

// The branch's customers, one per demo file, and the payroll of one of them as a saved group.
bool writeRegisters(const QSqlDatabase& db, const DemoOptions& o, QString* error) {
  const station::TransferLayout layout = station::TransferLayoutForFirmKind(o.firmKind.toLatin1());
  const char* const names[] = {"도람상사", "켈마르물산", "한빛연금회", "도람아파트관리",
                               "한빛보험"};
  QString payroll_institution;
  for (qsizetype i = 0; i < std::ssize(kDemoFiles); ++i) {
    const DemoFile& f = kDemoFiles[i];
    QString code = QString::fromLatin1(f.institutionCode);
    // Lettered codes are one character longer, so '0' is appended; e.g. 1000001 becomes 10000010.
    if (layout == station::TransferLayout::Lettered) code += u'0';
    // The institution for trade 70, with its code already adjusted, becomes the owner of the
    // payroll group.
    if (QByteArrayView(f.tradeCode) == "70") payroll_institution = code;
    const registers::RegisterResult r = registers::AddInstitution(
        db, layout,
        {code, QString::fromUtf8(names[i]), station::FindTradeCode(f.tradeCode)->direction,
         QString::fromLatin1(f.tradeCode), QStringLiteral("02-555-01%1").arg(i, 2, 10, QChar(u'0')),
         QString(), QString()});
    if (!r.ok) {
      *error = r.error;
      return false;
    }
  }
  registers::AccountGroup payroll{payroll_institution,
                                  QStringLiteral("매월 급여"),
                                  station::Direction::Deposit,
                                  QStringLiteral("매월 25일"),
                                  {}};
  const char* const staff[] = {"김민수", "이서연", "박지훈", "최유진", "정하늘", "강도윤"};
  // Six members whose account numbers step by 53; the last one (i == 5) gets an empty amount.
  for (int i = 0; i < static_cast<int>(std::size(staff)); ++i)
    payroll.members.append({QString::number(220300400000LL + i * 53),
                            i == 5 ? QString() : QString::number(2100000 + i * 150000),
                            QString::fromUtf8(staff[i])});
  const registers::RegisterResult r = registers::SaveGroup(db, layout, payroll, false);
  if (!r.ok) *error = r.error;
  return r.ok;
}

// The files are prepared exactly as the bulk deposit and withdrawal windows prepare them.
bool writeTransfers(const station::StationRoot& root, const QSqlDatabase& db, const DemoOptions& o,
                    QString* error) {
  const station::TransferLayout layout = station::TransferLayoutForFirmKind(o.firmKind.toLatin1());
  for (const DemoFile& f : kDemoFiles) {
    const station::TradeCode* trade = station::FindTradeCode(QByteArrayView(f.tradeCode));
    QString code = QString::fromLatin1(f.institutionCode);
    if (layout == station::TransferLayout::Lettered) code += u'0';
    const transfer::PrepareResult r =
        transfer::SaveTransfer(root, db, layout,
                               {trade->direction, code, QString::fromLatin1(f.tradeCode),
                                o.tradeDate.toString(QStringLiteral("yyyyMMdd"))},
                               transfer::CheckAccountLines(demoAccounts(f), layout), false);
    if (!r.ok) {
      *error = r.error;
      return false;
    }
  }
  return true;
}

bool writeReferenceRows(const QSqlDatabase& db, const DemoOptions& o, QString* error) {
  // Trade names go in before the holidays; any failure returns at once, with error already set by
  // the callee.
  if (!station::AddMissingTradeNames(db, error)) return false;
  const int year = o.tradeDate.year();
  // Four fixed holidays, all in the year of the trade date, stored as yyyyMMdd with their names.
  const std::pair<QDate, const char*> holidays[] = {{QDate(year, 1, 1), "신정"},
                                                    {QDate(year, 3, 1), "삼일절"},
                                                    {QDate(year, 5, 5), "어린이날"},
                                                    {QDate(year, 12, 25), "성탄절"}};
  for (const auto& [day, name] : holidays)
    if (!insert(db, Table::holyday,
                {{QStringLiteral("HolyDate"), day.toString(QStringLiteral("yyyyMMdd"))},
                 {QStringLiteral("Content"), QString::fromUtf8(name)}},
                error))
      return false;
  return true;
}

bool writePictures(const station::StationRoot& root, QString* error) {
  // Both pictures are saved as JPEG at quality 90; the second is skipped once the first fails, and
  // one message covers both cases.
  if (!defaults::DrawSplash().save(root.file(QStringLiteral("splash.jpg")), "JPG", 90) ||
      !defaults::DrawTitle().save(root.file(QStringLiteral("kelmar-title.jpg")), "JPG", 90)) {
    *error = QStringLiteral("cannot write the JPEG pictures (is the Qt JPEG plugin installed?)");
    return false;
  }
  return true;
}

}  // namespace

bool MakeDemoStation(const station::StationRoot& root, const DemoOptions& options, QString* error) {
  // The station's folders that the programs expect to exist; below recv/ the link program makes
  // the month and day folders itself.
  if (!QDir().mkpath(root.file(QStringLiteral("recv"))) ||
      !QDir().mkpath(root.file(QStringLiteral("send")))) {
    *error = QStringLiteral("cannot create %1").arg(root.path());
    return false;
  }
  if (!writeSettings(root, options, error)) return false;
  auto db = station::OpenStationDatabase(root, QStringLiteral("demo"), error,
                                         station::OpenMode::CreateFile);
  // A failed open or a failed schema leaves error as set by the callee.
  if (!db || !station::CreateStationSchema(*db, error)) return false;
  if (!writeReferenceRows(*db, options, error)) return false;
  if (!writeRegisters(*db, options, error)) return false;
  if (!writeTransfers(root, *db, options, error)) return false;
  if (!writePictures(root, error)) return false;
  // The manual is written last, in the same CP949 CR LF form as the settings files.
  return writeFile(root.file(QStringLiteral("readme.txt")), crlf(defaults::Manual()), error);
}

}  // namespace demo
