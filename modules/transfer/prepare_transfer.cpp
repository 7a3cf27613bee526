/*
 * Checks a transfer request and writes one institution's transfer file for one day, together with
 * its detail and history rows. CheckRequest and the date helpers vet the fields before any save.
 * FindExistingTransfer reports the furthest-along state among the rows already filed under that
 * date and institution, or an unregistered file on disk. MayReplace, ExistingFileRefusal and
 * ReplaceQuestion decide and word what may happen to that file. SaveTransfer repeats the checks,
 * then holds the station lock and one transaction while it stages the file, replaces the old rows,
 * inserts the new ones, moves the file into place and commits, undoing the file if the commit
 * fails.
 */
#include "transfer/prepare_transfer.h"

#include "registers/institutions.h"
#include "shell_settings.h"
#include "station_lock.h"
#include "transfer/transfer_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace transfer {
namespace {

// Only ASCII counts here; QChar::isLetterOrNumber would also pass Hangul and full-width digits.
bool IsAsciiAlnum(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

PrepareResult Failed(QString error) {
  PrepareResult r;
  r.error = std::move(error);
  return r;
}

QString DatabaseFault(const QSqlQuery& query) {
  return QStringLiteral("데이타베이스에 기록할 수 없습니다: %1").arg(query.lastError().text());
}

// Every row of that day and institution belongs to the one file of that name.
bool DeleteRowsOfFile(const QSqlDatabase& db, const QString& date, const QString& code,
                      QString* error) {
  using station::Table;
  // Rows are matched by date and institution alone, whatever their trade code, in all four tables.
  // The loop stops at the first failure, and earlier deletes stand until the caller rolls back.
  for (const Table table :
       {Table::kelmarin, Table::kelmarout, Table::kinhistory, Table::kouthistory}) {
    const station::SqlResult r = station::DeleteWhere(
        db, table, {{QStringLiteral("Trade_dt"), date}, {QStringLiteral("Gikwan_code"), code}});
    if (!r.ok) {
      *error = QStringLiteral("데이타베이스에 기록할 수 없습니다: %1").arg(r.error);
      return false;
    }
  }
  return true;
}

bool InsertRows(const QSqlDatabase& db, const station::TradeCode& trade,
                const TransferRequest& request, const station::TransferFile& file, QString* error) {
  // One prepared statement serves every record, in the detail table that the trade code names.
  QSqlQuery detail(db);
  if (!detail.prepare(QStringLiteral("INSERT INTO ") + station::TableName(trade.data_table) +
                      QStringLiteral(" (Trade_dt, Gikwan_code, Trade_code, Temp_account, Amount, "
                                     "Send_recv, result_code, result_gubun) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
    *error = DatabaseFault(detail);
    return false;
  }
  const QString code = QString::fromLatin1(trade.code);
  for (const station::TransferRecord& r : file.records) {
    detail.bindValue(0, request.trade_date);
    detail.bindValue(1, request.institution_code);
    detail.bindValue(2, code);
    // Account and amount are bound in the field form of the file's layout.
    detail.bindValue(3, QString::fromLatin1(station::AccountField(file.layout, r.account)));
    detail.bindValue(4, QString::fromLatin1(station::AmountField(file.layout, r.amount)));
    detail.bindValue(5, QString::fromLatin1(kPreparedSendRecv));
    detail.bindValue(6, QString::fromLatin1(kPreparedResultCode));
    detail.bindValue(7, QString::fromLatin1(kPreparedResultKind));
    // The first failing insert stops the loop, and rows already in stay until the caller rolls
    // back.
    if (!detail.exec()) {
      *error = DatabaseFault(detail);
      return false;
    }
  }
  // One history row per file, carrying the record count and total amount as doubles and status
  // "1".
  const station::SqlResult history = station::InsertByColumn(
      db, trade.history_table,
      {{QStringLiteral("Gikwan_code"), request.institution_code},
       {QStringLiteral("Trade_gubun"), code},
       {QStringLiteral("Trade_dt"), request.trade_date},
       {QStringLiteral("Req_cnt"), static_cast<double>(file.records.size())},
       {QStringLiteral("Req_amt"), static_cast<double>(station::TotalAmount(file))},
       {QStringLiteral("Status"), QStringLiteral("1")}});
  if (!history.ok) {
    *error = QStringLiteral("데이타베이스에 기록할 수 없습니다: %1").arg(history.error);
    return false;
  }
  return true;
}

}  // namespace

station::TransferLayout StationLayout(const station::StationRoot& root) {
  // The setting's text is passed on as Latin-1 bytes.
  return station::TransferLayoutForFirmKind(
      station::ReadBranchSetting(root, QStringLiteral("도람구분")).toLatin1());
}

std::optional<QString> CodeAndTradeFault(station::Direction direction, const QString& code,
                                         const QString& trade_code,
                                         station::TransferLayout layout) {
  const int width = station::InstitutionCodeWidth(layout);
  // The width comes from the layout. With a width of 4, "AB12" passes while "AB1" and "AB-1" fail.
  if (code.size() != width || !std::all_of(code.begin(), code.end(), IsAsciiAlnum))
    return QStringLiteral("기관코드는 영문자와 숫자 %1자리입니다.").arg(width);
  const station::TradeCode* trade = station::FindTradeCode(trade_code);
  // A code must both be known and be exactly two characters. The null check comes before trade is
  // dereferenced.
  if (!trade || trade_code.size() != 2)
    return QStringLiteral("업무구분(거래코드) %1은(는) 송신할 수 없는 코드입니다.").arg(trade_code);
  if (trade->direction != direction)
    return QStringLiteral("업무구분 %1은(는) %2 업무가 아닙니다.")
        .arg(trade_code, station::DirectionName(direction));
  return std::nullopt;
}

std::optional<QString> CheckRequest(const TransferRequest& request,
                                    station::TransferLayout layout) {
  if (const auto fault = CodeAndTradeFault(request.direction, request.institution_code,
                                           request.trade_code, layout))
    return fault;
  const QDate date = QDate::fromString(request.trade_date, QStringLiteral("yyyyMMdd"));
  // The size check rejects lengths that fromString might still accept. A non-date such as a 30
  // February is invalid, and years before 2000 are refused.
  if (request.trade_date.size() != 8 || !date.isValid() || date.year() < 2000)
    return QStringLiteral("이체일자 %1이(가) 올바르지 않습니다 (yyyymmdd).")
        .arg(request.trade_date);
  // The file's header holds the date as yymmdd, read back as 20yymmdd.
  if (date.year() >= 2100)
    return QStringLiteral("이체일자 %1은(는) 2099년 12월 31일까지만 쓸 수 있습니다.")
        .arg(request.trade_date);
  return std::nullopt;
}

TradeDateSpan TradeDateSpanFrom(const QString& trade_date, QDate today) {
  const QDate date = QDate::fromString(trade_date, QStringLiteral("yyyyMMdd"));
  // A date equal to today counts as Ahead, and so does one exactly a year from today; the day
  // after that is TooFar.
  if (date < today) return TradeDateSpan::Past;
  if (date > today.addYears(1)) return TradeDateSpan::TooFar;
  return TradeDateSpan::Ahead;
}

QString PastDateText(const QString& trade_date) {
  return QStringLiteral("이체일자 %1은(는) 지난 날짜입니다.")
      .arg(QDate::fromString(trade_date, QStringLiteral("yyyyMMdd"))
               .toString(QStringLiteral("yyyy-MM-dd")));
}

QString TooFarDateText(const QString& trade_date) {
  return QStringLiteral("이체일자 %1은(는) 오늘부터 1년 안이어야 합니다.")
      .arg(QDate::fromString(trade_date, QStringLiteral("yyyyMMdd"))
               .toString(QStringLiteral("yyyy-MM-dd")));
}

std::optional<QString> TradeDateWarning(const QSqlDatabase& db, const QString& trade_date) {
  const QDate date = QDate::fromString(trade_date, QStringLiteral("yyyyMMdd"));
  const QString shown = date.toString(QStringLiteral("yyyy-MM-dd"));
  auto query = station::SelectWhere(db, station::Table::holyday, {QStringLiteral("Content")},
                                    {{QStringLiteral("HolyDate"), trade_date}});
  // A holiday-table entry wins over the weekday check; with empty content the plain wording is
  // used. A failed query falls through to the weekday check.
  if (query && query->next()) {
    const QString content = query->value(0).toString().trimmed();
    return content.isEmpty() ? QStringLiteral("%1 일자는 휴일입니다.").arg(shown)
                             : QStringLiteral("%1 일자는 휴일(%2)입니다.").arg(shown, content);
  }
  if (date.dayOfWeek() == Qt::Saturday) return QStringLiteral("%1 일자는 토요일입니다.").arg(shown);
  if (date.dayOfWeek() == Qt::Sunday) return QStringLiteral("%1 일자는 일요일입니다.").arg(shown);
  return std::nullopt;
}

QString ExistingStateName(ExistingState state) {
  switch (state) {
    case ExistingState::None:
      return QString();
    case ExistingState::Waiting:
      return QStringLiteral("송신대기");
    case ExistingState::InDoubt:
      // Shares TransferStateName's wording, so both lists name this state alike.
      return TransferStateName(TransferState::InDoubt);
    case ExistingState::Sent:
      return QStringLiteral("송신완료");
    case ExistingState::ResultsReceived:
      return QStringLiteral("결과수신");
    case ExistingState::Unregistered:
      return QStringLiteral("등록되지 않은 파일");
  }
  return QString();
}

ExistingTransfer FindExistingTransfer(const station::StationRoot& root, const QSqlDatabase& db,
                                      const QString& trade_date, const QString& institution_code) {
  ExistingTransfer found;
  for (const TransferSummary& s : TransfersOfFile(db, trade_date, institution_code)) {
    // Any state other than the three named counts as ResultsReceived.
    const ExistingState state = s.state == TransferState::Waiting   ? ExistingState::Waiting
                                : s.state == TransferState::InDoubt ? ExistingState::InDoubt
                                : s.state == TransferState::Sent    ? ExistingState::Sent
                                                                 : ExistingState::ResultsReceived;
    // The furthest along of them decides the question.
    if (static_cast<int>(state) > static_cast<int>(found.state)) {
      found.state = state;
      found.trade_code = s.trade_code;
    }
  }
  const auto path = root.sendFile(trade_date, institution_code);
  // Unregistered is set only when no rows exist and the file is on disk, so it never outranks a
  // row's state.
  if (found.state == ExistingState::None && path && QFileInfo::exists(*path))
    found.state = ExistingState::Unregistered;
  return found;
}

bool MayReplace(ExistingState state) {
  return state == ExistingState::Waiting || state == ExistingState::Unregistered;
}

QString ExistingFileRefusal(const QString& institution_code, const ExistingTransfer& existing) {
  if (MayReplace(existing.state))
    return QStringLiteral("기관코드 %1의 이체파일이 이미 있습니다. 상태: %2")
        .arg(institution_code, ExistingStateName(existing.state));
  return QStringLiteral(
             "기관코드 %1의 이체파일이 이미 있습니다. 상태: %2\n"
             "은행으로 보낸 파일은 바꿀 수 없습니다. 다른 이체일자나 기관코드로 작성하십시오.")
      .arg(institution_code, ExistingStateName(existing.state));
}

QString ReplaceQuestion(const QString& institution_code, const ExistingTransfer& existing) {
  // Only a history row supplies a trade code, so Unregistered shows none.
  const QString what = existing.trade_code.isEmpty()
                           ? QString()
                           : QStringLiteral(" (업무구분 %1)").arg(existing.trade_code);
  return QStringLiteral(
             "기관코드 %1의 이체파일%2이(가) 이미 있습니다. 상태: %3\n"
             "기존 파일과 내역을 지우고 새로 작성하시겠습니까?")
      .arg(institution_code, what, ExistingStateName(existing.state));
}

PrepareResult SaveTransfer(const station::StationRoot& root, const QSqlDatabase& db,
                           station::TransferLayout layout, const TransferRequest& request,
                           const CheckedAccounts& accounts, bool replace_existing,
                           std::chrono::milliseconds lock_wait) {
  // The checks run before the lock, so bad input never takes it. They run in order: request
  // fields, no accounts, file fault, row faults, closed institution.
  if (const auto fault = CheckRequest(request, layout)) return Failed(*fault);
  if (accounts.lines.isEmpty()) return Failed(QStringLiteral("이체할 계좌가 없습니다."));
  if (accounts.file_fault) return Failed(*accounts.file_fault);
  if (accounts.fault_count > 0)
    return Failed(QStringLiteral("오류가 있는 행이 %1건 있습니다.").arg(accounts.fault_count));
  if (const auto closed = registers::InstitutionPrepareFault(db, request.institution_code))
    return Failed(*closed);
  // CheckRequest has already refused an unknown trade code.
  const station::TradeCode& trade = *station::FindTradeCode(request.trade_code);
  const auto path = root.sendFile(request.trade_date, request.institution_code);
  if (!path) return Failed(QStringLiteral("기관코드로 파일 이름을 만들 수 없습니다."));

  // The look at what stands under the name and the whole save are one exchange of the station,
  // and one transaction: a second prepare of the file waits for this one and then sees its file.
  station::StationLock lock(root);
  if (!lock.acquire(lock_wait)) {
    PrepareResult held = Failed(lock.errorText());
    // Counted as refused only when the lock reports another holder; any other failure is a fault.
    held.refused = lock.holder().has_value();
    return held;
  }
  // A QSqlDatabase is a handle to its connection, so the transaction covers the queries run
  // through db too.
  QSqlDatabase database = db;
  if (!database.transaction())
    return Failed(
        QStringLiteral("데이타베이스에 기록할 수 없습니다: %1").arg(database.lastError().text()));
  // Both refuse and fail roll back. Only refuse marks the result refused, for an existing file.
  const auto refuse = [&](const QString& why) {
    database.rollback();
    PrepareResult refused = Failed(why);
    refused.refused = true;
    return refused;
  };
  // The lookup runs inside the lock and transaction, so a waiting second prepare sees this one's
  // file.
  const ExistingTransfer existing =
      FindExistingTransfer(root, db, request.trade_date, request.institution_code);
  if (existing.state != ExistingState::None && (!replace_existing || !MayReplace(existing.state)))
    return refuse(ExistingFileRefusal(request.institution_code, existing));

  const station::TransferFile file{layout, request.trade_date.toLatin1(), trade.code,
                                   request.institution_code.toLatin1(), accounts.records()};
  const auto fail = [&](const QString& why) {
    database.rollback();
    return Failed(why);
  };
  // QSaveFile writes to a temporary file, and the file at the path stays untouched until commit.
  if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
    return fail(QStringLiteral("송신 폴더를 만들 수 없습니다: %1").arg(*path));
  QSaveFile out(*path);
  const QByteArray bytes = station::TransferFileBytes(file);
  // A short write counts as a failure.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
    return fail(QStringLiteral("송신파일을 쓸 수 없습니다: %1").arg(out.errorString()));

  // The rows first; the file takes its name only when they are all in, and the transaction is
  // committed only once the file has its name.
  QString error;
  // Old rows are deleted only when something already stood under the name. The new rows go into
  // the same transaction.
  if ((existing.state != ExistingState::None &&
       !DeleteRowsOfFile(db, request.trade_date, request.institution_code, &error)) ||
      !InsertRows(db, trade, request, file, &error))
    return fail(error);
  std::optional<QByteArray> previous;
  // The old file's bytes are kept so a failed database commit can put them back.
  if (QFile old(*path); old.open(QIODevice::ReadOnly)) previous = old.readAll();
  // If the rename fails, the rollback leaves both the rows and the old file as they were.
  if (!out.commit())
    return fail(QStringLiteral("송신파일을 쓸 수 없습니다: %1").arg(out.errorString()));
  // The file is already in place, so a failed commit restores the old bytes, or removes the file
  // when none existed.
  if (!database.commit()) {
    const QString fault = database.lastError().text();
    database.rollback();
    if (previous) {
      QSaveFile restore(*path);
      if (restore.open(QIODevice::WriteOnly)) {
        restore.write(*previous);
        restore.commit();
      }
    } else {
      QFile::remove(*path);
    }
    return Failed(QStringLiteral("데이타베이스에 기록할 수 없습니다: %1").arg(fault));
  }
  PrepareResult done;
  done.ok = true;
  done.path = *path;
  // Count and total are taken from the records actually written.
  done.count = static_cast<int>(file.records.size());
  done.total_amount = station::TotalAmount(file);
  return done;
}

}  // namespace transfer
