/*
 * Builds the link window's controls and layouts, creates the session with the window as its
 * LinkUi, and forwards every button, date and list change to the session; the LinkUi methods map
 * the session's enum values onto the concrete controls. Controls come first, then session_, and
 * the grid wiring last, so no handler installed there can find session_ null. The first show runs
 * the session's FormShow once and loads the registered holidays into both date pickers; an
 * exception there shows an error and ends the program.
 */
#include "window/tmainfrm.h"

#include "session/opening_messages.h"
#include "window/receive_grid_delegate.h"
#include "window/send_grid.h"
#include "window/tmsgboxfrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <exception>

namespace vanlink {
namespace {

// Silver text on a dark blue fill; used only for the status line, Panel12.
const QString kPanelStyle = QStringLiteral("color: silver; background: rgb(27, 45, 88);");

// A raised, framed, centred caption; its accessible name repeats the caption, so a screen reader
// reads the text the panel shows.
QLabel* Panel(QWidget* owner, const char* name, const QString& caption) {
  auto* panel = new QLabel(caption, owner);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setAccessibleName(caption);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  return panel;
}

// The order of the two actions matters: WireSendGrid takes the first as N1 and the second as N2 by
// index.
QMenu* MakePopup(QWidget* owner, const char* name, const QString& first, const QString& second) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QString::fromLatin1(name));
  menu->addAction(first);
  menu->addAction(second);
  return menu;
}

// The password fields of the messages hold 10 bytes: an edit takes no more than fits them.
class PasswordFieldValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // Returning Invalid rather than Intermediate makes the edit refuse any keystroke or paste that
  // would leave a text PasswordFitsField rejects.
  State validate(QString& input, int& /*pos*/) const override {
    return PasswordFitsField(input) ? Acceptable : Invalid;
  }
};

// The width ten mask characters take in the field, with its frame and margins.
int MaskedWidth(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  // The mask character is the style's own, so the width matches what the field draws.
  const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, edit));
  // 16 pixels are added for the frame and inner margins: a mask 7 pixels wide gives 10 × 7 + 16 =
  // 86.
  return edit->fontMetrics().horizontalAdvance(QString(10, mask)) + 16;
}

QLineEdit* PasswordLine(QWidget* owner, const char* name) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QString::fromLatin1(name));
  // The 10-character cap works alongside the validator; whichever of the two is stricter decides
  // what may be typed.
  edit->setMaxLength(10);
  edit->setValidator(new PasswordFieldValidator(edit));
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

station::DateField* DatePicker(QWidget* owner, const char* name) {
  auto* picker = new station::DateField(owner);
  picker->setObjectName(QString::fromLatin1(name));
  return picker;
}

}  // namespace

TMainFrm::TMainFrm(station::StationRoot root, station::MessageBoxes& boxes,
                   const station::Clock& clock, LinkTiming timing, QWidget* parent)
    : QWidget(parent), boxes_(boxes) {
  setObjectName(QStringLiteral("MainFrm"));
  setWindowTitle(QStringLiteral("입출금 데이타 송/수신(TCPIP Ver. 0.6)"));
  setFont(QFont(QStringLiteral("굴림"), 13));
  resize(800, 527);
  // Centres the window on the free area of the primary screen; with no screen it stays where Qt
  // places it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  BuildControls();
  // The session is given the window as its LinkUi; session_ exists only from here on, so nothing
  // earlier in the constructor may use it.
  session_ = std::make_unique<LinkSession>(std::move(root), *this, boxes, clock, timing);
  session_->LockEachExchange(true);
  // Wiring needs both the popups built in BuildControls and a session for the handlers to call.
  WireSendGrid();
  WireReceiveGrid();
}

TMainFrm::~TMainFrm() = default;

QPushButton* TMainFrm::Button(const char* name, const QString& caption, bool enabled,
                              void (TMainFrm::*click)()) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(caption);
  button->setEnabled(enabled);
  // The click goes to a TMainFrm member, each of which forwards to the session method of the same
  // name.
  connect(button, &QPushButton::clicked, this, click);
  return button;
}

void TMainFrm::BuildControls() {
  // Only VOREL 접속, 프로그램 종료 and 송,수신현황 Clear start enabled; the others start disabled and are
  // switched through setButtonEnabled.
  FlatButton1 =
      Button("FlatButton1", QStringLiteral("VOREL 접속"), true, &TMainFrm::FlatButton1Click);
  FlatButton9 =
      Button("FlatButton9", QStringLiteral("업무개시"), false, &TMainFrm::FlatButton9Click);
  FlatButton5 =
      Button("FlatButton5", QStringLiteral("연결종료"), false, &TMainFrm::FlatButton5Click);
  FlatButton6 =
      Button("FlatButton6", QStringLiteral("프로그램 종료"), true, &TMainFrm::FlatButton6Click);
  FlatButton10 = Button("FlatButton10", QStringLiteral("송,수신현황 Clear"), true,
                        &TMainFrm::FlatButton10Click);
  FlatButton2 =
      Button("FlatButton2", QStringLiteral("송신목록요청"), false, &TMainFrm::FlatButton2Click);
  FlatButton7 =
      Button("FlatButton7", QStringLiteral("데이타 송신"), false, &TMainFrm::FlatButton7Click);
  FlatButton3 =
      Button("FlatButton3", QStringLiteral("목록 수신"), false, &TMainFrm::FlatButton3Click);
  FlatButton4 =
      Button("FlatButton4", QStringLiteral("데이타 수신"), false, &TMainFrm::FlatButton4Click);
  FlatButton8 =
      Button("FlatButton8", QStringLiteral("패스워드변경"), false, &TMainFrm::FlatButton8Click);

  Panel4 = Panel(this, "Panel4", QStringLiteral("송수신  현황"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // setProgress passes its value straight through, so positions are read on a 0 to 100 scale;
  // QProgressBar leaves its value unchanged for a position outside that range.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  Panel6 = Panel(this, "Panel6", QStringLiteral("비밀번호 변경 요청"));
  Panel7 = Panel(this, "Panel7", QStringLiteral("기존 비밀번호"));
  Edit1 = PasswordLine(this, "Edit1");
  Panel8 = Panel(this, "Panel8", QStringLiteral("변경 비밀번호"));
  Edit2 = PasswordLine(this, "Edit2");
  Panel9 = Panel(this, "Panel9", QStringLiteral("비밀번호 확인"));
  Edit3 = PasswordLine(this, "Edit3");

  Panel13 = Panel(this, "Panel13", QStringLiteral("목록조회요청 일자"));
  DateTimePicker1 = DatePicker(this, "DateTimePicker1");
  Label1 = new QLabel(QStringLiteral("~"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  DateTimePicker2 = DatePicker(this, "DateTimePicker2");
  connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TMainFrm::DateTimePicker1Change);
  connect(DateTimePicker2, &QDateEdit::dateChanged, this, &TMainFrm::DateTimePicker2Change);

  Panel14 = Panel(this, "Panel14", QStringLiteral("목록구분"));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The items' order matters: selectFirstListKind picks index 0, and listKindText hands the
  // session the whole item text, letter and brackets included.
  ComboBox1->addItems({QStringLiteral("A[송신+수신]"), QStringLiteral("S [송신전체]"),
                       QStringLiteral("R [수신전체]"), QStringLiteral("E [미수신]"),
                       QStringLiteral("B [기수신]")});
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMainFrm::ComboBox1Change);

  Panel3 = Panel(this, "Panel3", QStringLiteral("송신 Data 목록"));
  PopupMenu1 =
      MakePopup(this, "PopupMenu1", QStringLiteral("송신대기"), QStringLiteral("송신불가"));
  PopupMenu2 =
      MakePopup(this, "PopupMenu2", QStringLiteral("수신대기"), QStringLiteral("수신불가"));
  // Each grid is tied to its own popup: right clicks in the rows open PopupMenu1 on the send grid
  // and PopupMenu2 on the receive grid.
  StringGrid1 = new TitledGrid(this, "StringGrid1", kSendColumnWidths, PopupMenu1);
  StringGrid2 = new TitledGrid(this, "StringGrid2", kReceiveColumnWidths, PopupMenu2);
  // Only one grid is visible at a time; the send grid shows first and showGrid switches between
  // them.
  StringGrid2->hide();

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Panel11 = Panel(this, "Panel11", QStringLiteral("Message"));
  Panel12 = new QLabel(this);
  Panel12->setObjectName(QStringLiteral("Panel12"));
  Panel12->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Panel12->setAutoFillBackground(true);
  Panel12->setStyleSheet(kPanelStyle);

  auto* buttons = new QGridLayout;
  QPushButton* const row1[] = {FlatButton1, FlatButton9, FlatButton5, FlatButton6, FlatButton10};
  QPushButton* const row2[] = {FlatButton2, FlatButton7, FlatButton3, FlatButton4, FlatButton8};
  // Row 1 holds the connection and program buttons and row 2 the list, data and password buttons,
  // five to a row in array order.
  for (int i = 0; i < 5; ++i) {
    buttons->addWidget(row1[i], 0, i);
    buttons->addWidget(row2[i], 1, i);
  }

  // Two lines of settings keep the room below for the grid, which grows with the window; the
  // progress of a run sits beside the status line.
  auto* list_inquiry = new QHBoxLayout;
  for (QWidget* control : {static_cast<QWidget*>(Panel13), static_cast<QWidget*>(DateTimePicker1),
                           static_cast<QWidget*>(Label1), static_cast<QWidget*>(DateTimePicker2),
                           static_cast<QWidget*>(Panel14), static_cast<QWidget*>(ComboBox1)})
    list_inquiry->addWidget(control);
  list_inquiry->addStretch(1);
  // Each password field holds its 10 masked characters whole: the captions stand above the
  // fields, the request's caption beside both lines.
  auto* passwords = new QGridLayout;
  // Panel6 spans both rows of column 0; captions fill row 0 and fields row 1 of columns 1 to 3,
  // which share the extra width equally.
  passwords->addWidget(Panel6, 0, 0, 2, 1);
  QLabel* const captions[] = {Panel7, Panel8, Panel9};
  QLineEdit* const fields[] = {Edit1, Edit2, Edit3};
  for (int i = 0; i < 3; ++i) {
    passwords->addWidget(captions[i], 0, i + 1);
    passwords->addWidget(fields[i], 1, i + 1);
    passwords->setColumnStretch(i + 1, 1);
    // The window's font is set before BuildControls, so MaskedWidth measures with the font the
    // fields inherit.
    fields[i]->setMinimumWidth(MaskedWidth(fields[i]));
  }

  auto* status = new QHBoxLayout;
  status->addWidget(Panel11);
  status->addWidget(Panel12, 1);
  status->addWidget(Panel4);
  status->addWidget(ProgressBar1);

  auto* layout = new QVBoxLayout(this);
  // Narrow margins leave the receive grid room for all ten columns at the window's size.
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addLayout(list_inquiry);
  layout->addLayout(passwords);
  layout->addWidget(Panel3);
  // The grids stretch by 3 to the log's 1, so three quarters of any height the window gains goes
  // to the grid shown; the hidden grid takes no room.
  layout->addWidget(StringGrid1, 3);
  layout->addWidget(StringGrid2, 3);
  layout->addWidget(Memo1, 1);
  layout->addLayout(status);

  // Tab follows the rows as drawn: the buttons, the list inquiry's line, the passwords' line, the
  // grid shown and the message log.
  QWidget* const reading_order[] = {
      FlatButton8, DateTimePicker1, DateTimePicker2, ComboBox1,   Edit1,
      Edit2,       Edit3,           StringGrid1,     StringGrid2, Memo1};
  // The buttons need no links here: their creation order already reads row 1 then row 2, ending at
  // FlatButton8, where this chain begins.
  for (std::size_t i = 1; i < std::size(reading_order); ++i)
    setTabOrder(reading_order[i - 1], reading_order[i]);
}

void TMainFrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show event comes each time the window is shown again after being hidden, so shown_ keeps
  // FormShow to the first one.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

// The database error of the first show ends the program after the standard error display.
void TMainFrm::FormShow() {
  try {
    session_->FormShow();
    // The holidays are read from session_->database() only after the session's own FormShow has
    // run.
    const QMap<QDate, QString> holidays = station::RegisteredHolidays(session_->database());
    DateTimePicker1->MarkHolidays(holidays);
    DateTimePicker2->MarkHolidays(holidays);
  } catch (const std::exception& error) {
    boxes_.error(QString::fromLocal8Bit(error.what()));
    // The exit is queued with a zero delay so it runs once the event loop is going;
    // QCoreApplication::exit does nothing while no event loop runs.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
  }
}

void TMainFrm::FlatButton1Click() { session_->FlatButton1Click(); }
void TMainFrm::FlatButton9Click() { session_->FlatButton9Click(); }
void TMainFrm::FlatButton5Click() { session_->FlatButton5Click(); }
void TMainFrm::FlatButton6Click() { session_->FlatButton6Click(); }
void TMainFrm::FlatButton10Click() { session_->FlatButton10Click(); }
void TMainFrm::FlatButton8Click() { session_->FlatButton8Click(); }
void TMainFrm::FlatButton2Click() { session_->FlatButton2Click(); }
void TMainFrm::FlatButton7Click() { session_->FlatButton7Click(); }
void TMainFrm::FlatButton3Click() { session_->FlatButton3Click(); }
void TMainFrm::FlatButton4Click() { session_->FlatButton4Click(); }
void TMainFrm::DateTimePicker1Change() { session_->DateTimePicker1Change(); }
void TMainFrm::DateTimePicker2Change() { session_->DateTimePicker2Change(); }
void TMainFrm::ComboBox1Change() { session_->ComboBox1Change(); }

// Each notice is a new window parented to this one and shown without blocking; text and ms go to
// TMsgBoxFrm unchanged.
void TMainFrm::showNotice(const QString& text, int ms) { (new TMsgBoxFrm(text, ms, this))->show(); }

void TMainFrm::setStatusLine(const QString& line) { Panel12->setText(line); }
void TMainFrm::appendMemoLine(const QString& line) { Memo1->appendPlainText(line); }
void TMainFrm::clearMemo() { Memo1->clear(); }

// Each LinkButton value maps onto the button of the same name.
void TMainFrm::setButtonEnabled(LinkButton button, bool enabled) {
  QPushButton* target = nullptr;
  switch (button) {
    case LinkButton::FlatButton2:
      target = FlatButton2;
      break;
    case LinkButton::FlatButton7:
      target = FlatButton7;
      break;
    case LinkButton::FlatButton3:
      target = FlatButton3;
      break;
    case LinkButton::FlatButton4:
      target = FlatButton4;
      break;
    case LinkButton::FlatButton8:
      target = FlatButton8;
      break;
    case LinkButton::FlatButton9:
      target = FlatButton9;
      break;
    case LinkButton::FlatButton5:
      target = FlatButton5;
      break;
  }
  target->setEnabled(enabled);
}

void TMainFrm::setProgress(int position) { ProgressBar1->setValue(position); }

// setDate emits dateChanged when the date actually changes, so such a change also reaches the
// session through DateTimePicker1Change or DateTimePicker2Change.
void TMainFrm::setListDates(const QDate& from, const QDate& to) {
  DateTimePicker1->setDate(from);
  DateTimePicker2->setDate(to);
}

QDate TMainFrm::listFromDate() const { return DateTimePicker1->date(); }
QDate TMainFrm::listToDate() const { return DateTimePicker2->date(); }
// Choosing index 0 reaches ComboBox1Change through currentIndexChanged only when another item was
// current.
void TMainFrm::selectFirstListKind() { ComboBox1->setCurrentIndex(0); }
QString TMainFrm::listKindText() const { return ComboBox1->currentText(); }

QString TMainFrm::editText(PasswordEdit edit) const {
  switch (edit) {
    case PasswordEdit::Edit1:
      return Edit1->text();
    case PasswordEdit::Edit2:
      return Edit2->text();
    case PasswordEdit::Edit3:
      return Edit3->text();
  }
  // Reached only for a value outside the three enumerators, which reads as empty.
  return {};
}

void TMainFrm::setEditText(PasswordEdit edit, const QString& text) {
  switch (edit) {
    case PasswordEdit::Edit1:
      Edit1->setText(text);
      break;
    case PasswordEdit::Edit2:
      Edit2->setText(text);
      break;
    case PasswordEdit::Edit3:
      Edit3->setText(text);
      break;
  }
}

void TMainFrm::focusEdit1() { Edit1->setFocus(); }

// Any value other than StringGrid1 selects the receive grid.
TitledGrid* TMainFrm::Grid(LinkGrid grid) const {
  return grid == LinkGrid::StringGrid1 ? StringGrid1 : StringGrid2;
}

QString TMainFrm::cellText(LinkGrid grid, int column, int row) const {
  return Grid(grid)->cellText(column, row);
}

void TMainFrm::setCellText(LinkGrid grid, int column, int row, const QString& text) {
  Grid(grid)->setCellText(column, row, text);
}

int TMainFrm::rowCount(LinkGrid grid) const { return Grid(grid)->rows(); }
void TMainFrm::setRowCount(LinkGrid grid, int rows) { Grid(grid)->setRows(rows); }

void TMainFrm::showGrid(LinkGrid grid) {
  StringGrid1->setVisible(grid == LinkGrid::StringGrid1);
  StringGrid2->setVisible(grid == LinkGrid::StringGrid2);
}

LinkGrid TMainFrm::shownGrid() const {
  // isVisibleTo asks whether the receive grid would show within this window, so the answer holds
  // even while the window itself is hidden; in every other case the send grid counts as shown.
  return StringGrid2->isVisibleTo(this) ? LinkGrid::StringGrid2 : LinkGrid::StringGrid1;
}

void TMainFrm::setGridCaption(const QString& caption) { Panel3->setText(caption); }

void TMainFrm::closeWindow() { close(); }

}  // namespace vanlink
