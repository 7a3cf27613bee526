/*
 * Registers and removes holidays in the station database and lists them. RefreshHolidays fills the
 * grid and marks the holidays on the date picker, on the first show and after every change.
 * SelectedHolyDate_ holds the date text that ApplyHoliday registers. It is kept current by the
 * picker's change signal and by a double-click on a grid row. Each action opens the database under
 * the dialog's own connection name; a failure is shown in a message box and stops the action.
 */
#include "HolySrc.h"

#include "database.h"
#include "date_format_check.h"
#include "holiday_table.h"
#include "message_boxes.h"
#include "shell_look.h"
#include "widgets/date_field.h"
#include "widgets/grid_keys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLabel* CaptionPanel(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(objectName);
  panel->setAccessibleName(caption);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Auto-fill is needed for the yellow Window colour to be painted behind the label.
  panel->setAutoFillBackground(true);
  QPalette yellow = panel->palette();
  yellow.setColor(QPalette::Window, QColor(235, 218, 1));
  panel->setPalette(yellow);
  return panel;
}

QPushButton* button(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(objectName);
  b->setAccessibleName(caption);
  b->setFocusPolicy(Qt::ClickFocus);  // the buttons stay out of the tab order
  b->setAutoDefault(false);           // Enter in the description registers nothing
  return b;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(alignment | Qt::AlignVCenter);
  return item;
}

}  // namespace

THolyFrm::THolyFrm(const station::StationRoot& root, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      root_(root),
      boxes_(boxes),
      connection_name_(QStringLiteral("HolyFrm")),
      Panel1(CaptionPanel(QStringLiteral("Panel1"), QStringLiteral("날짜 선택"), this)),
      DateTimePicker1(new station::DateField(this)),
      Button1(button(QStringLiteral("Button1"), QStringLiteral("적용"), this)),
      Button3(button(QStringLiteral("Button3"), QStringLiteral("삭제"), this)),
      Button2(button(QStringLiteral("Button2"), QStringLiteral("종료"), this)),
      Panel2(CaptionPanel(QStringLiteral("Panel2"), QStringLiteral("내        용"), this)),
      Edit1(new QLineEdit(this)),
      DBGrid1(new QTableWidget(0, 2, this)) {
  setObjectName(QStringLiteral("HolyFrm"));
  setWindowTitle(QStringLiteral("공휴일 지정 화면"));
  setFont(shell::ShellFont());

  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->setDisplayFormat(shell::ShellShortDateFormat());
  Edit1->setObjectName(QStringLiteral("Edit1"));

  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setHorizontalHeaderLabels({QStringLiteral("휴일"), QStringLiteral("내 용")});
  DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  DBGrid1->setColumnWidth(0, 101);
  DBGrid1->setColumnWidth(1, 267);
  // The grid is only a list; changes are made through the date picker and the description field.
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  station::LeaveGridByTab(DBGrid1);

  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(Panel1);
  dateRow->addWidget(DateTimePicker1, 1);
  dateRow->addWidget(Button1);
  dateRow->addWidget(Button3);
  dateRow->addWidget(Button2);
  auto* contentRow = new QHBoxLayout;
  contentRow->addWidget(Panel2);
  contentRow->addWidget(Edit1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(dateRow);
  layout->addLayout(contentRow);
  layout->addWidget(DBGrid1, 1);
  resize(420, 360);
  shell::CentreOnScreen(this);

  connect(DateTimePicker1, &QDateEdit::dateChanged, this, &THolyFrm::DateTimePicker1Change);
  connect(Button1, &QPushButton::clicked, this, &THolyFrm::ApplyHoliday);
  connect(Button3, &QPushButton::clicked, this, &THolyFrm::DeleteHoliday);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &THolyFrm::DBGrid1DblClick);
}

THolyFrm::~THolyFrm() {
  if (QSqlDatabase::contains(connection_name_)) QSqlDatabase::removeDatabase(connection_name_);
}

void THolyFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show fills the form, so reopening the dialog keeps the clerk's date.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void THolyFrm::FormShow() {
  DateTimePicker1->setDate(QDate::currentDate());
  // Set directly because setDate emits dateChanged only when the date differs, and an unchanged
  // date would leave SelectedHolyDate_ unset.
  SelectedHolyDate_ = shell::HolyDateText(DateTimePicker1->date());
  RefreshHolidays();
}

bool THolyFrm::RefreshHolidays() {
  QString error;
  const auto db = station::OpenStationDatabase(root_, connection_name_, &error);
  if (!db) {
    boxes_.error(error);
    return false;
  }
  const auto holidays = shell::ListHolidays(*db, &error);
  if (!holidays) {
    boxes_.error(
        station::DatabaseErrorText(QStringLiteral("휴일 목록을 읽을 수 없습니다."), error));
    return false;
  }

  QMap<QDate, QString> marked;
  for (const shell::Holiday& h : *holidays)
    marked.insert(shell::HolyDateToDate(h.HolyDate), h.Content.trimmed());
  DateTimePicker1->MarkHolidays(marked);

  // Updates are held off while the grid is cleared and refilled. Afterwards the first row is made
  // current, so 삭제 and a double-click have a row to use.
  DBGrid1->setUpdatesEnabled(false);
  DBGrid1->clearContents();
  // Column 0 keeps the date text as stored, and the double-click and 삭제 read it back as the key.
  DBGrid1->setRowCount(int(holidays->size()));
  for (int row = 0; row < holidays->size(); ++row) {
    const shell::Holiday& h = holidays->at(row);
    DBGrid1->setItem(row, 0, cell(h.HolyDate, Qt::AlignHCenter));
    DBGrid1->setItem(row, 1, cell(h.Content, Qt::AlignLeft));
  }
  DBGrid1->setUpdatesEnabled(true);
  if (DBGrid1->rowCount() > 0) DBGrid1->setCurrentCell(0, 0);
  return true;
}

void THolyFrm::DateTimePicker1Change() {
  // HolyDateText gives the form in which ApplyHoliday registers the date.
  SelectedHolyDate_ = shell::HolyDateText(DateTimePicker1->date());
}

void THolyFrm::DBGrid1DblClick() {
  if (DBGrid1->rowCount() == 0) return;
  // The double-click's own row is not used; the current row is, clamped to the first when none is
  // current.
  const int row = qMax(DBGrid1->currentRow(), 0);
  const QString holyDate = DBGrid1->item(row, 0)->text();
  // setDate fires DateTimePicker1Change, which sets SelectedHolyDate_ from the date. The next line
  // replaces that with the grid's stored text, so the exact key is kept.
  DateTimePicker1->setDate(shell::HolyDateToDate(holyDate));
  SelectedHolyDate_ = holyDate;
  Edit1->setText(DBGrid1->item(row, 1)->text());
}

void THolyFrm::ApplyHoliday() {
  // The question shows the picker's date, while the registration uses SelectedHolyDate_ and the
  // field's text.
  if (!boxes_.question(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral(" 일자를 휴일로 등록 하시겠습니까?")))
    return;
  QString error;
  const auto db = station::OpenStationDatabase(root_, connection_name_, &error);
  if (!db) return boxes_.error(error);
  if (!shell::RegisterHoliday(*db, SelectedHolyDate_, Edit1->text(), &error))
    return boxes_.error(
        station::DatabaseErrorText(QStringLiteral("휴일을 등록할 수 없습니다."), error));
  // Edit1 is cleared and success reported only after the list has been read again.
  if (!RefreshHolidays()) return;
  Edit1->clear();
  boxes_.information(QStringLiteral("휴일이 등록되었습니다."));
}

void THolyFrm::DeleteHoliday() {
  if (DBGrid1->rowCount() == 0) {
    boxes_.warning(QStringLiteral("삭제할 자료가 없습니다."));
    return;
  }
  // Deletes the grid's current row, or the first row when none is current, whatever date the
  // picker shows.
  const QString holyDate = DBGrid1->item(qMax(DBGrid1->currentRow(), 0), 0)->text();
  // ShownHolyDate turns the stored text into the form shown in the question.
  if (!boxes_.question(shell::ShownHolyDate(holyDate) +
                       QStringLiteral(" 일자를 휴일에서 삭제 하시겠습니까?")))
    return;
  QString error;
  const auto db = station::OpenStationDatabase(root_, connection_name_, &error);
  if (!db) return boxes_.error(error);
  if (!shell::RemoveHoliday(*db, holyDate, &error))
    return boxes_.error(
        station::DatabaseErrorText(QStringLiteral("휴일을 삭제할 수 없습니다."), error));
  if (!RefreshHolidays()) return;
  Edit1->clear();
  boxes_.information(QStringLiteral("휴일이 삭제되었습니다."));
}
