// Books the files of a receive run once the VAN host has answered the total end, then ends the
// run.
#include "database.h"
#include "receive/receive_temp_file.h"
#include "receive/receive_texts.h"
#include "receive/result_import.h"
#include "session/link_session.h"

#include <QFileInfo>
#include <optional>

namespace vanlink {

namespace {

QString FileNames(const QStringList& paths) {
  QStringList names;
  for (const QString& path : paths) names << QFileInfo(path).fileName();
  return names.join(QStringLiteral(", "));
}

}  // namespace

void LinkSession::ImportReceivedFiles() {
  recv_end_time = clock_.now().time().toString(QStringLiteral("hhmmss")).toLatin1();
  ReportOutcome({Exchange::ReceiveRun, Ending::Done});
  const LinkGrid grid = LinkGrid::StringGrid2;
  const int rows = ui_.rowCount(grid);
  QStringList paths;
  for (int row = 1; row < rows; ++row) {
    if (ui_.cellText(grid, kRecvStatusColumn, row) != receive::DoneText()) continue;
    const auto path = receive::ReceiveTempPath(root_, ui_.cellText(grid, kRecvSenderColumn, row),
                                               ui_.cellText(grid, kRecvDateColumn, row),
                                               ui_.cellText(grid, kRecvSerialColumn, row).left(3));
    if (path) paths << *path;
  }
  const ExchangeOutcome imported = ImportResultFiles(paths, RunImportTimes());
  // A database error leaves the connection open, as the error box asks the clerk to look.
  if (imported.cause == LocalCause::Database) {
    ReportOutcome(imported);
    return;
  }
  ShowNotice(QStringLiteral("수신 작업이 완료되었습니다."), 3);
  ShowStatus(QStringLiteral("수신 작업이 완료되었습니다."), true);
  EndExchange(imported);
}

ExchangeOutcome LinkSession::ImportResultFiles(const QStringList& paths,
                                               const receive::ImportTimes& times) {
  receive::ResultImporter importer(Database1, root_, receive::LayoutForFirmKind(firm_kind));
  std::optional<ExchangeOutcome> fault;
  for (const QString& path : paths) {
    const std::optional<ExchangeOutcome> failed = ImportReceivedFile(importer, path, times);
    if (!failed) continue;
    // The first fault names the import's ending; a database error stops it.
    if (!fault || fault->ending != Ending::LocalFault) fault = failed;
    if (failed->cause == LocalCause::Database) {
      fault = failed;
      break;
    }
  }
  const QStringList left = ReportLeftInTemp();
  if (fault) return *fault;
  if (!left.isEmpty())
    return {Exchange::Import, Ending::InDoubt, {}, LocalCause::None, FileNames(left)};
  return {Exchange::Import, Ending::Done};
}

receive::ImportTimes LinkSession::RunImportTimes() const {
  return {clock_.now().date().toString(QStringLiteral("yyyyMMdd")).toLatin1(), recv_start_time,
          recv_end_time};
}

// Result files an earlier run fetched but did not book (the connection dropped before its total
// end, the database was locked, the program ended): the VAN host counts them as fetched and lists
// them no more as waiting, so they are booked now, before anything new is fetched. A file fetched
// again is booked again to the same values, never added. The receive times of the run that
// fetched them are gone; the import's own moment stands for both.
QStringList LinkSession::ImportLeftoverResults() {
  const QStringList leftovers = receive::LeftoverResultFiles(root_);
  if (leftovers.isEmpty()) return {};
  ShowStatus(
      QStringLiteral("이전 수신에서 반영하지 못한 파일을 반영합니다: %1").arg(FileNames(leftovers)),
      true);
  const QByteArray now = clock_.now().time().toString(QStringLiteral("hhmmss")).toLatin1();
  const receive::ImportTimes times{
      clock_.now().date().toString(QStringLiteral("yyyyMMdd")).toLatin1(), now, now};
  StartRunRecord(Exchange::Import);
  ReportOutcome(ImportResultFiles(leftovers, times));
  return receive::LeftoverResultFiles(root_);
}

// A result file still in temp is not booked: the status line names it, so it is never left
// there without a word.
QStringList LinkSession::ReportLeftInTemp() {
  const QStringList left = receive::LeftoverResultFiles(root_);
  if (!left.isEmpty())
    ShowStatus(QString::fromUtf8(receive::kLeftInTempText) + FileNames(left), true);
  return left;
}

// A file not booked stays in temp with nothing of it booked, its fault shown.
std::optional<ExchangeOutcome> LinkSession::ImportReceivedFile(receive::ResultImporter& importer,
                                                               const QString& path,
                                                               const receive::ImportTimes& times) {
  int shown_percent = -1;
  const auto progress = [&](qint64 position, qint64 maximum) {
    const int percent = maximum > 0 ? static_cast<int>(position * 100 / maximum) : 100;
    if (percent == shown_percent) return;
    shown_percent = percent;
    ui_.setProgress(percent);
  };
  station::LinkRunCounts counts;
  bool counted = false;
  const auto count = [&](int records) {
    counts = {.files_received = 1, .records_received = records};
    counted = CountRunRecord(counts);
  };
  const receive::ImportOutcome outcome = importer.ImportFile(path, times, progress, count);
  file_size = static_cast<int>(outcome.file_size);
  using Status = receive::ImportOutcome::Status;
  switch (outcome.status) {
    case Status::OpenFailed:
      ShowStatus(QStringLiteral("File open error. [%1]").arg(path), true);
      return ExchangeOutcome{Exchange::Import, Ending::LocalFault, {}, LocalCause::Disk, path};
    case Status::ReopenFailed:
      ShowStatus(QStringLiteral("File open error(2) [%1]").arg(path), true);
      return ExchangeOutcome{Exchange::Import, Ending::LocalFault, {}, LocalCause::Disk, path};
    case Status::UnknownTradeCode:
      ShowStatus(QStringLiteral("거래구분 오류 [%1] 반영하지 않습니다. [%2]")
                     .arg(QString::fromLatin1(outcome.header.trade_code), path),
                 true);
      return ExchangeOutcome{Exchange::Import, Ending::InDoubt, {}, LocalCause::None, path};
    case Status::DatabaseError:
      boxes_.error(station::DatabaseErrorText(
          QStringLiteral("수신자료를 DB에 반영할 수 없습니다. [%1]").arg(path), outcome.error));
      ShowStatus(
          QStringLiteral("DB 오류로 반영하지 않았습니다. 파일은 temp에 그대로 있습니다. [%1]")
              .arg(path),
          true);
      return ExchangeOutcome{Exchange::Import, Ending::LocalFault, {}, LocalCause::Database, path};
    case Status::Booked:
      if (!counted) CountRunRecordAtEnd(counts);
      if (!outcome.archived) receive::KeepBookedInTemp(path);
      ShowStatus(QStringLiteral("DB Update 완료 [거래일자=20%1]")
                     .arg(QString::fromLatin1(outcome.header.trade_date)),
                 true);
      break;
  }
  return std::nullopt;
}

}  // namespace vanlink
