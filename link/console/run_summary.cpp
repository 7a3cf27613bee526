/*
 * Builds the closing report of an unattended run from the console grids. The send and receive
 * listers read rows of grid 1 or grid 2 into entries named by their cells. Called again with the
 * first list, they only refresh the statuses of files whose names still match a row, since the
 * grid may have been cleared or changed. SummaryLines then lays out a header, each file with its
 * status, the notes, the totals and the exit status line.
 */
#include "console/run_summary.h"

#include "receive/receive_texts.h"

namespace vanlink::console {
namespace {

// Both grids keep a file's state in their first column.
constexpr int kStatusColumn = kSendStatusColumn;
// The shared kStatusColumn depends on this; if the two grids' status columns ever differ, the
// build fails instead of reading the wrong cell.
static_assert(int(kSendStatusColumn) == int(kRecvStatusColumn));

// The name is also the key that matches a file between the two listings, so two rows with
// identical cells cannot be told apart.
QString SendName(const ConsoleLinkUi& ui, int row) {
  const auto cell = [&](SendColumn column) {
    return ui.cellText(LinkGrid::StringGrid1, column, row);
  };
  return QStringLiteral("%1 %2 %3 %4건")
      .arg(cell(kSendInstitutionColumn), cell(kSendDateColumn), cell(kSendTradeColumn),
           cell(kSendCountColumn));
}

QString ReceiveName(const ConsoleLinkUi& ui, int row) {
  const auto cell = [&](RecvColumn column) {
    return ui.cellText(LinkGrid::StringGrid2, column, row);
  };
  return QStringLiteral("%1 %2 %3 %4 %5건")
      .arg(cell(kRecvSenderColumn), cell(kRecvDateColumn), cell(kRecvSerialColumn),
           cell(kRecvTradeColumn), cell(kRecvCountColumn));
}

QList<ListedFile> Listed(const ConsoleLinkUi& ui, LinkGrid grid, const QList<ListedFile>& before,
                         const std::function<QString(int)>& name,
                         const std::function<bool(int)>& listed) {
  QList<ListedFile> files;
  if (before.isEmpty()) {
    // Row 0 is never read; listing starts at row 1.
    for (int row = 1; row < ui.rowCount(grid); ++row)
      if (listed(row)) files << ListedFile{ui.cellText(grid, kStatusColumn, row), name(row)};
    return files;
  }
  // With an earlier list, no file is added or dropped. A file whose name no longer matches any row
  // keeps its earlier status, and if several rows match, the last one's status wins.
  files = before;
  for (ListedFile& file : files)
    for (int row = 1; row < ui.rowCount(grid); ++row)
      if (name(row) == file.name) file.status = ui.cellText(grid, kStatusColumn, row);
  return files;
}

QString StatusText(RunStatus status) {
  switch (status) {
    case RunStatus::Done:
      return QStringLiteral("완료");
    case RunStatus::LeftWaiting:
      return QStringLiteral("거절되었거나 남은 파일이 있습니다");
    case RunStatus::NoLink:
      return QStringLiteral("VOREL과 접속 또는 업무개시를 하지 못했습니다");
    case RunStatus::LocalFault:
      return QStringLiteral("설정, 데이터베이스 또는 디스크 오류입니다");
  }
  return {};
}

}  // namespace

QList<ListedFile> ListedSendFiles(const ConsoleLinkUi& ui, const QList<ListedFile>& before) {
  const auto name = [&](int row) { return SendName(ui, row); };
  return Listed(ui, LinkGrid::StringGrid1, before, name, [&](int row) {
    // A send row counts as a file when its institution cell is not empty.
    return !ui.cellText(LinkGrid::StringGrid1, kSendInstitutionColumn, row).isEmpty();
  });
}

QList<ListedFile> ListedReceiveFiles(const ConsoleLinkUi& ui, const QList<ListedFile>& before) {
  const auto name = [&](int row) { return ReceiveName(ui, row); };
  return Listed(ui, LinkGrid::StringGrid2, before, name, [&](int row) {
    // A receive row counts only when its status is exactly the waiting text at the moment of
    // listing.
    return ui.cellText(LinkGrid::StringGrid2, kRecvStatusColumn, row) == receive::WaitingText();
  });
}

QStringList SummaryLines(const RunSummary& summary) {
  QStringList lines{summary.kind == RunKind::Send ? QStringLiteral("---- 송신 결과 ----")
                                                  : QStringLiteral("---- 수신 결과 ----")};
  for (const ListedFile& file : summary.files)
    lines << QStringLiteral("%1 %2").arg(file.status.isEmpty() ? QStringLiteral("-") : file.status,
                                         file.name);
  lines << summary.notes;
  lines << (summary.kind == RunKind::Send ? QStringLiteral("송신한 파일 %1건, 레코드 %2건")
                                                .arg(summary.files_moved)
                                                .arg(summary.records_moved)
                                          : QStringLiteral("수신한 파일 %1건, 레코드 %2건")
                                                .arg(summary.files_moved)
                                                .arg(summary.records_moved));
  QString last =
      QStringLiteral("종료코드 %1: %2").arg(int(summary.status)).arg(StatusText(summary.status));
  // The reason is appended in parentheses only when there is one.
  if (!summary.reason.isEmpty()) last += QStringLiteral(" (%1)").arg(summary.reason);
  lines << last;
  return lines;
}

}  // namespace vanlink::console
