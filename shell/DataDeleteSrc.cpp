/*
 * A dialog for choosing a transfer kind and a trade-date range, which it hands to
 * shell::DeleteOldData. The station database is opened under the dialog's own connection name at
 * two points. The first show opens it to mark holidays on both calendars, and each 삭제 press opens
 * it again. The destructor drops that connection.
 */
#include "DataDeleteSrc.h"

#include "database.h"
#include "date_format_check.h"
#include "message_boxes.h"
#include "old_data_deletion.h"
#include "shell_look.h"
#include "widgets/date_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>

namespace {

QLabel* CaptionPanel(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(objectName);
  panel->setAccessibleName(caption);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return panel;
}

station::DateField* DatePicker(const QString& objectName, QWidget* parent) {
  auto* picker = new station::DateField(parent);
  picker->setObjectName(objectName);
  picker->setDisplayFormat(shell::ShellShortDateFormat());
  return picker;
}

QPushButton* button(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(objectName);
  b->setAccessibleName(caption);
  // Not auto-default, so Enter does not trigger 삭제 merely because that button has focus.
  b->setAutoDefault(false);
  return b;
}

QString TradeDate(const station::DateField* picker) {
  // Eight digits, year then month then day, the form in which the range is passed to
  // shell::DeleteOldData.
  return picker->date().toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

TDataDeletefrm::TDataDeletefrm(const station::StationRoot& root, station::MessageBoxes& boxes,
                               QWidget* parent)
    : QDialog(parent),
      root_(root),
      boxes_(boxes),
      connection_name_(QStringLiteral("DataDeletefrm")),
      Panel2(CaptionPanel(QStringLiteral("Panel2"), QStringLiteral("삭제할 이체 자료선택"), this)),
      ComboBox1(new QComboBox(this)),
      Panel3(CaptionPanel(QStringLiteral("Panel3"), QStringLiteral("이체일자"), this)),
      DateTimePicker1(DatePicker(QStringLiteral("DateTimePicker1"), this)),
      Panel4(CaptionPanel(QStringLiteral("Panel4"), QStringLiteral("~"), this)),
      DateTimePicker2(DatePicker(QStringLiteral("DateTimePicker2"), this)),
      Button1(button(QStringLiteral("Button1"), QStringLiteral("삭제"), this)),
      Button2(button(QStringLiteral("Button2"), QStringLiteral("종료"), this)) {
  setObjectName(QStringLiteral("DataDeletefrm"));
  setWindowTitle(QStringLiteral("자료 삭제"));
  setFont(shell::ShellFont());
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(232, 232, 232));
  setPalette(grey);

  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  for (const shell::TransferKind& kind : shell::TransferKinds()) ComboBox1->addItem(kind.text);
  // The "~" between the two dates is a plain label, without the raised frame of the other
  // captions.
  Panel4->setFrameStyle(QFrame::NoFrame);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Panel2);
  layout->addWidget(ComboBox1);
  layout->addWidget(Panel3);
  layout->addWidget(DateTimePicker1);
  layout->addWidget(Panel4);
  layout->addWidget(DateTimePicker2);
  layout->addWidget(Button1);
  layout->addWidget(Button2);

  adjustSize();
  shell::CentreOnScreen(this);

  connect(Button1, &QPushButton::clicked, this, &TDataDeletefrm::DeleteOldData);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TDataDeletefrm::~TDataDeletefrm() {
  if (QSqlDatabase::contains(connection_name_)) QSqlDatabase::removeDatabase(connection_name_);
}

void TDataDeletefrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show resets the form, so a dialog hidden and shown again keeps the kind and
  // dates already chosen.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TDataDeletefrm::FormShow() {
  // Starts on the first kind, with both ends of the range on today.
  ComboBox1->setCurrentIndex(0);
  DateTimePicker1->setDate(QDate::currentDate());
  DateTimePicker2->setDate(QDate::currentDate());
  // The calendars mark the holidays when the database can be read; the deletion itself reports
  // a database that cannot.
  QString error;
  if (const auto db = station::OpenStationDatabase(root_, connection_name_, &error)) {
    const QMap<QDate, QString> holidays = station::RegisteredHolidays(*db);
    DateTimePicker1->MarkHolidays(holidays);
    DateTimePicker2->MarkHolidays(holidays);
  }
}

void TDataDeletefrm::DeleteOldData() {
  QString error;
  // Opened afresh on every press. When the open fails, the error is shown and nothing is deleted.
  const auto db = station::OpenStationDatabase(root_, connection_name_, &error);
  if (!db) {
    boxes_.error(error);
    return;
  }
  // currentIndex is −1 when nothing is selected. Clamping it to zero picks the first kind instead
  // of indexing out of range.
  const int kind = qMax(ComboBox1->currentIndex(), 0);
  // The range runs from the first picker to the second exactly as chosen; this dialog neither
  // reorders nor checks it.
  shell::DeleteOldData(root_, *db, shell::TransferKinds()[kind], TradeDate(DateTimePicker1),
                       TradeDate(DateTimePicker2), boxes_);
}
