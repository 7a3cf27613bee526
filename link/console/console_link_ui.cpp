/*
 * Implements the link window for an unattended run, keeping each control's state in member maps.
 * Every shown text goes through record, which filters and trims it, keeps it in texts_, prints it
 * with a time stamp unless it echoes the same event, and calls the change handler. Grids are rows
 * of strings, and a status cell turning to its finished text prints one line for that file. A
 * rising progress value is printed at most once per kProgressLineMs.
 */
#include "console/console_link_ui.h"

#include "receive/receive_texts.h"
#include "send/send_list.h"

namespace vanlink::console {
namespace {

int ColumnsOf(LinkGrid grid) {
  // StringGrid1 is the send grid; every other grid takes the receive column count.
  return grid == LinkGrid::StringGrid1 ? kSendGridColumns : kRecvGridColumns;
}

// A percentage line is worth printing only on a file that takes longer than this.
constexpr qint64 kProgressLineMs = 1000;

}  // namespace

ConsoleLinkUi::ConsoleLinkUi(QTextStream& out, const station::Clock& clock)
    : out_(out), clock_(clock) {
  // Both grids start with two empty rows of full width, so cells can be read and written before
  // setRowCount is first called.
  grids_[LinkGrid::StringGrid1] = QList<QStringList>(2, QStringList(kSendGridColumns));
  grids_[LinkGrid::StringGrid2] = QList<QStringList>(2, QStringList(kRecvGridColumns));
}

const QStringList& ConsoleLinkUi::ListKinds() {
  static const QStringList kinds{QStringLiteral("A[송신+수신]"), QStringLiteral("S [송신전체]"),
                                 QStringLiteral("R [수신전체]"), QStringLiteral("E [미수신]"),
                                 QStringLiteral("B [기수신]")};
  return kinds;
}

bool ConsoleLinkUi::selectListKind(QChar letter) {
  for (int i = 0; i < ListKinds().size(); ++i) {
    // Only the first character is matched, so 'S' selects the second item. A letter no item starts
    // with leaves kind_index_ as it was.
    if (ListKinds()[i].startsWith(letter)) {
      kind_index_ = i;
      return true;
    }
  }
  return false;
}

void ConsoleLinkUi::printLine(const QString& text) {
  if (muted_) return;
  out_ << clock_.now().toString(QStringLiteral("[HH:mm:ss] ")) << text << Qt::endl;
}

// One event often shows its text as a notice, on the status line and in the message log; it is
// printed once. The same text of a later event is printed again.
void ConsoleLinkUi::record(Source source, const QString& text) {
  const QString line = (filter_ ? filter_(text) : text).trimmed();
  if (line.isEmpty()) return;
  texts_ << line;
  // A line is held back only when the same text follows from a later source. A notice followed by
  // the same status line prints once, but the same status line twice prints twice, since Status is
  // not greater than Status.
  const bool repeated = line == last_printed_ && source > last_source_;
  last_printed_ = line;
  last_source_ = source;
  // A held-back line still goes into texts_ and still triggers the change handler.
  if (!repeated) printLine(line);
  notify();
}

void ConsoleLinkUi::showNotice(const QString& text, int /*ms*/) { record(Source::Notice, text); }

void ConsoleLinkUi::setStatusLine(const QString& line) { record(Source::Status, line); }

void ConsoleLinkUi::appendMemoLine(const QString& line) { record(Source::Memo, line); }

void ConsoleLinkUi::setButtonEnabled(LinkButton button, bool enabled) {
  if (buttons_.value(button, false) == enabled) return;
  buttons_[button] = enabled;
  notify();
}

void ConsoleLinkUi::setProgress(int position) {
  // The timer restarts at position zero or on first use, so a file's first percentage line comes
  // no sooner than one second into it.
  if (position == 0 || !progress_shown_.isValid()) progress_shown_.start();
  // Only positions that rise and stay below 100 are printed, so 0 and 100 never get a line.
  // Clearing last_printed_ lets the next recorded text print even if it repeats the one before
  // this line.
  if (position > progress_ && position < 100 && progress_shown_.elapsed() >= kProgressLineMs) {
    progress_shown_.start();
    last_printed_.clear();
    printLine(QStringLiteral("  %1%").arg(position));
  }
  progress_ = position;
}

void ConsoleLinkUi::setListDates(const QDate& from, const QDate& to) {
  from_date_ = from;
  to_date_ = to;
}

QString ConsoleLinkUi::cellText(LinkGrid grid, int column, int row) const {
  return grids_.value(grid).value(row).value(column);
}

void ConsoleLinkUi::setCellText(LinkGrid grid, int column, int row, const QString& text) {
  QList<QStringList>& rows = grids_[grid];
  // Out-of-range rows and columns are ignored; the grid never grows here.
  if (row < 0 || row >= rows.size() || column < 0 || column >= ColumnsOf(grid)) return;
  // A file counts as finished only when its status cell changes to the finished text, so writing
  // the same text again prints no second line.
  const bool finished = column == kSendStatusColumn && rows[row][column] != text &&
                        (grid == LinkGrid::StringGrid1 ? text == QString::fromUtf8(kSentStatus)
                                                       : text == receive::DoneText());
  rows[row][column] = text;
  if (finished) fileFinished(grid, row);
}

int ConsoleLinkUi::rowCount(LinkGrid grid) const { return int(grids_.value(grid).size()); }

void ConsoleLinkUi::setRowCount(LinkGrid grid, int rows) {
  QList<QStringList>& cells = grids_[grid];
  // A negative count empties the grid, and each added row gets the grid's column count.
  cells.resize(std::max(rows, 0), QStringList(ColumnsOf(grid)));
}

void ConsoleLinkUi::closeWindow() {
  close_requested_ = true;
  notify();
}

// One line per file, naming it the way the grid does.
void ConsoleLinkUi::fileFinished(LinkGrid grid, int row) {
  // The send and receive grids name a file by different columns; both lines end with the count.
  const QStringList& cells = grids_[grid][row];
  const QString line =
      grid == LinkGrid::StringGrid1
          ? QStringLiteral("%1 %2 %3 %4 %5건")
                .arg(cells[kSendStatusColumn], cells[kSendInstitutionColumn],
                     cells[kSendDateColumn], cells[kSendTradeColumn], cells[kSendCountColumn])
          : QStringLiteral("%1 %2 %3 %4 %5건")
                .arg(cells[kRecvStatusColumn], cells[kRecvSenderColumn], cells[kRecvDateColumn],
                     cells[kRecvSerialColumn], cells[kRecvCountColumn]);
  // Clearing last_printed_ keeps a following text that matches the one printed before this line
  // from being taken as a repeat.
  last_printed_.clear();
  printLine(line);
  notify();
}

void ConsoleLinkUi::exchangeEnded(const ExchangeOutcome& outcome) {
  outcomes_ << outcome;
  notify();
}

}  // namespace vanlink::console
