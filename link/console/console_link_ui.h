#pragma once

#include "clock.h"
#include "session/link_ui.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace vanlink::console {

// Rewrites a text the session shows (a notice, status line, message log line or box) before the
// console keeps and prints it; the run's decisions never read these texts, and a test proves it
// by rewriting every one.
using ShownTextFilter = std::function<QString(const QString&)>;

// The link window of an unattended run: it keeps the controls' state in memory (buttons, dates,
// list kind, both grids) and writes what a clerk would read off the window to a text stream, one
// line each: status lines, message log lines, notices, a line per finished file and, on a long
// file, its percentage once a second.
class ConsoleLinkUi final : public LinkUi {
 public:
  ConsoleLinkUi(QTextStream& out, const station::Clock& clock);

  void showNotice(const QString& text, int ms) override;
  void setStatusLine(const QString& line) override;
  void appendMemoLine(const QString& line) override;
  void clearMemo() override {}
  void setButtonEnabled(LinkButton button, bool enabled) override;
  void setProgress(int position) override;
  void setListDates(const QDate& from, const QDate& to) override;
  QDate listFromDate() const override { return from_date_; }
  QDate listToDate() const override { return to_date_; }
  void selectFirstListKind() override { kind_index_ = 0; }
  QString listKindText() const override { return ListKinds().value(kind_index_); }
  QString editText(PasswordEdit edit) const override { return edits_.value(edit); }
  void setEditText(PasswordEdit edit, const QString& text) override { edits_[edit] = text; }
  void focusEdit1() override {}
  QString cellText(LinkGrid grid, int column, int row) const override;
  void setCellText(LinkGrid grid, int column, int row, const QString& text) override;
  int rowCount(LinkGrid grid) const override;
  void setRowCount(LinkGrid grid, int rows) override;
  void showGrid(LinkGrid grid) override { shown_grid_ = grid; }
  LinkGrid shownGrid() const override { return shown_grid_; }
  void setGridCaption(const QString& /*caption*/) override {}
  void closeWindow() override;
  void exchangeEnded(const ExchangeOutcome& outcome) override;

  // The items of the list kind box, in the window's order.
  static const QStringList& ListKinds();
  // Selects the item that starts with the letter; false when there is none.
  bool selectListKind(QChar letter);

  bool enabled(LinkButton button) const { return buttons_.value(button, false); }
  bool closeRequested() const { return close_requested_; }
  // Every status line, message log line and notice so far, trimmed, in order.
  const QStringList& texts() const { return texts_; }
  // Every outcome the session reported so far, in order.
  const QList<ExchangeOutcome>& outcomes() const { return outcomes_; }
  void setShownTextFilter(ShownTextFilter filter) { filter_ = std::move(filter); }
  // Called after every change, so the run can look at the window again.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

  void printLine(const QString& text);
  // Nothing more is printed: the summary has been written and is the last word.
  void mute() { muted_ = true; }

 private:
  // The order in which one event shows the same text: notice, status line, message log.
  enum class Source { Notice, Status, Memo };
  void record(Source source, const QString& text);
  void fileFinished(LinkGrid grid, int row);
  void notify() {
    if (changed_) changed_();
  }

  QTextStream& out_;
  const station::Clock& clock_;
  QString last_printed_;
  Source last_source_ = Source::Notice;
  QStringList texts_;
  QList<ExchangeOutcome> outcomes_;
  QMap<LinkButton, bool> buttons_;
  QMap<PasswordEdit, QString> edits_;
  QDate from_date_;
  QDate to_date_;
  int kind_index_ = 0;
  QMap<LinkGrid, QList<QStringList>> grids_;
  LinkGrid shown_grid_ = LinkGrid::StringGrid1;
  int progress_ = 0;
  QElapsedTimer progress_shown_;
  bool close_requested_ = false;
  bool muted_ = false;
  std::function<void()> changed_;
  ShownTextFilter filter_;
};

}  // namespace vanlink::console
