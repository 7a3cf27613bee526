// Books the files of a receive run once the VAN host has answered the total end, then ends the
// run.
#include "database.h"
#include "receive/receive_temp_file.h"
#include "receive/receive_texts.h"
#include "receive/result_import.h"
#include "session/link_session.h"

namespace vanlink {

void LinkSession::ImportReceivedFiles() {
  recv_end_time = clock_.now().time().toString(QStringLiteral("hhmmss")).toLatin1();
  receive::ResultImporter importer(Database1, root_, receive::LayoutForFirmKind(firm_kind));
  const LinkGrid grid = LinkGrid::StringGrid2;
  const int rows = ui_.rowCount(grid);
  for (int row = 1; row < rows; ++row) {
    if (ui_.cellText(grid, 0, row) != receive::DoneText()) continue;
    const auto path =
        receive::ReceiveTempPath(root_, ui_.cellText(grid, 2, row), ui_.cellText(grid, 4, row),
                                 ui_.cellText(grid, 8, row).left(3));
    if (!path) continue;
    if (!ImportReceivedFile(importer, *path)) return;
  }
  ShowNotice(QStringLiteral("수신 작업이 완료되었습니다."), 3);
  ShowStatus(QStringLiteral("수신 작업이 완료되었습니다."), true);
  AbortExchange();
}

// False when a database error ended the import: the error has been shown, the file stays in
// temp with what was booked of it, and the connection stays open.
bool LinkSession::ImportReceivedFile(receive::ResultImporter& importer, const QString& path) {
  const receive::ImportTimes times{
      clock_.now().date().toString(QStringLiteral("yyyyMMdd")).toLatin1(), recv_start_time,
      recv_end_time};
  int shown_percent = -1;
  const auto progress = [&](qint64 position, qint64 maximum) {
    const int percent = maximum > 0 ? static_cast<int>(position * 100 / maximum) : 100;
    if (percent == shown_percent) return;
    shown_percent = percent;
    ui_.setProgress(percent);
  };
  const receive::ImportOutcome outcome = importer.ImportFile(path, times, progress);
  file_size = static_cast<int>(outcome.file_size);
  using Status = receive::ImportOutcome::Status;
  switch (outcome.status) {
    case Status::OpenFailed:
      ShowStatus(QStringLiteral("File open error. [%1]").arg(path), true);
      return true;
    case Status::ReopenFailed:
      ShowStatus(QStringLiteral("File open error(2) [%1]").arg(path), true);
      return true;
    case Status::UnknownTradeCode:
      ShowStatus(QStringLiteral("거래구분 오류 [%1] 반영하지 않습니다. [%2]")
                     .arg(QString::fromLatin1(outcome.header.trade_code), path),
                 true);
      return true;
    case Status::DatabaseError:
      boxes_.error(station::DatabaseErrorText(
          QStringLiteral("수신자료를 DB에 반영할 수 없습니다. [%1]").arg(path), outcome.error));
      ShowStatus(
          QStringLiteral("DB 오류로 반영하지 않았습니다. 파일은 temp에 그대로 있습니다. [%1]")
              .arg(path),
          true);
      return false;
    case Status::Booked:
      ShowStatus(QStringLiteral("DB Update 완료 [거래일자=20%1]")
                     .arg(QString::fromLatin1(outcome.header.trade_date)),
                 true);
      return true;
  }
  return true;
}

}  // namespace vanlink
