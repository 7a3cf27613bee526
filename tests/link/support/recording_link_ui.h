#pragma once

#include "session/link_ui.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>

// The link window in memory: records every notice, status line and memo line and keeps the
// controls' state (buttons, edits, dates, list kind, both grids) so tests can read and set it.
class RecordingLinkUi final : public vanlink::LinkUi {
 public:
  struct Notice {
    QString text;
    int ms = 0;
  };

  RecordingLinkUi();

  void showNotice(const QString& text, int ms) override { notices.append({text, ms}); }
  void setStatusLine(const QString& line) override {
    status_line = line;
    status_lines.append(line);
  }
  void appendMemoLine(const QString& line) override {
    memo.append(line);
    memo_history.append(line);
  }
  void clearMemo() override {
    memo.clear();
    ++memo_clears;
  }
  void setButtonEnabled(vanlink::LinkButton button, bool enabled) override {
    buttons[button] = enabled;
  }
  void setProgress(int position) override { progress = position; }
  void setListDates(const QDate& from, const QDate& to) override {
    from_date = from;
    to_date = to;
  }
  QDate listFromDate() const override { return from_date; }
  QDate listToDate() const override { return to_date; }
  void selectFirstListKind() override { list_kind_index = 0; }
  QString listKindText() const override { return list_kinds.value(list_kind_index); }
  QString editText(vanlink::PasswordEdit edit) const override { return edits.value(edit); }
  void setEditText(vanlink::PasswordEdit edit, const QString& text) override { edits[edit] = text; }
  void focusEdit1() override { ++edit1_focus_count; }
  QString cellText(vanlink::LinkGrid grid, int column, int row) const override;
  void setCellText(vanlink::LinkGrid grid, int column, int row, const QString& text) override;
  int rowCount(vanlink::LinkGrid grid) const override;
  void setRowCount(vanlink::LinkGrid grid, int rows) override;
  void showGrid(vanlink::LinkGrid grid) override { shown_grid = grid; }
  vanlink::LinkGrid shownGrid() const override { return shown_grid; }
  void setGridCaption(const QString& caption) override { grid_caption = caption; }
  void closeWindow() override { ++close_requests; }
  void exchangeEnded(const vanlink::ExchangeOutcome& outcome) override { outcomes << outcome; }

  bool enabled(vanlink::LinkButton button) const { return buttons.value(button, false); }
  QStringList noticeTexts() const;
  // Everything recorded so far is forgotten; the controls keep their state.
  void forgetRecords();

  QList<Notice> notices;
  QString status_line;
  QStringList status_lines;
  QStringList memo;          // what Memo1 holds now
  QStringList memo_history;  // every line ever added
  int memo_clears = 0;
  QMap<vanlink::LinkButton, bool> buttons;
  int progress = 0;
  QDate from_date;
  QDate to_date;
  QStringList list_kinds;
  int list_kind_index = 0;
  QMap<vanlink::PasswordEdit, QString> edits;
  int edit1_focus_count = 0;
  // Cells by grid (in the order of LinkGrid), row and column; every row holds all columns of its
  // grid.
  std::array<QList<QStringList>, 2> grids;
  vanlink::LinkGrid shown_grid = vanlink::LinkGrid::StringGrid1;
  QString grid_caption;
  int close_requests = 0;
  QList<vanlink::ExchangeOutcome> outcomes;
};
