/*
 * Login dialog for the shell. Each programmatic show resets the attempt count, checks that today's
 * date passes the short date format, and loads the expected password from the branch settings. If
 * either check fails, the dialog warns and rejects. CheckPassword runs from the O.K button and,
 * through EnterKeyRule, from Enter in the field. It accepts on a match and rejects after the third
 * wrong entry.
 */
#include "passchksrc.h"

#include "date_format_check.h"
#include "enter_key.h"
#include "login_password.h"
#include "message_boxes.h"
#include "shell_look.h"
#include "shell_settings.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The count includes the last try: the first and second wrong entries warn and clear the field,
// and the third ends the dialog.
constexpr int kLoginAttempts = 3;

}  // namespace

TPasschkfrm::TPasschkfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
                         QWidget* parent)
    : QDialog(parent),
      root_(root),
      boxes_(boxes),
      short_date_format_(shell::ShellShortDateFormat()) {
  setObjectName(QStringLiteral("Passchkfrm"));
  setWindowTitle(QStringLiteral("Password Check"));
  setFont(shell::ShellFont());

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  shell::ShowAsAsterisks(Edit1);

  BitBtn1 = new QPushButton(QStringLiteral("O.K"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  // Without auto-default, Enter is not claimed by a default button, so EnterKeyRule decides what
  // Enter does.
  for (QPushButton* button : {BitBtn1, BitBtn2}) button->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TPasschkfrm::CheckPassword);
  connect(BitBtn2, &QPushButton::clicked, this, &TPasschkfrm::BitBtn2Click);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit1);
  layout->addLayout(buttons);
  resize(280, 100);
  shell::CentreOnScreen(this);

  // The rule becomes the dialog's QObject child and is deleted with it. The lambda captures this,
  // which stays valid for as long as the rule exists.
  new shell::EnterKeyRule(this, Edit1, [this] { CheckPassword(); });
}

void TPasschkfrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, such as one coming from the window system, does not rerun the checks or
  // reset the attempt count.
  if (!event->spontaneous()) FormShow();
}

void TPasschkfrm::FormShow() {
  attempts_ = 0;
  if (!shell::DateFormatAccepted(short_date_format_, QDate::currentDate())) {
    boxes_.warning(QStringLiteral(
        "날짜 형식변경 (제어판->국가별설정->날짜->간단하게표시 YYYY-MM-DD로 변경..)"));
    // Closing from inside the show would leave exec() waiting on a hidden window.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  // The old password is cleared first, so a failed settings read leaves it empty, and
  // CheckPassword then accepts nothing.
  expected_password_.clear();
  const station::BranchSettings settings = station::ReadBranchSettings(root_);
  if (!settings.problem.isEmpty()) {
    // Without the stored password no entry may pass, least of all the factory value.
    boxes_.warning(settings.problem);
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  // The stored Password value is passed through ExpectedLoginPassword before it is compared.
  expected_password_ = station::ExpectedLoginPassword(settings.value(QStringLiteral("Password")));
}

void TPasschkfrm::CheckPassword() {
  // Every entry counts, including an entry made when no password could be loaded.
  ++attempts_;
  // An empty expected password never matches, even when the field is empty too.
  if (!expected_password_.isEmpty() &&
      station::PasswordMatches(Edit1->text(), expected_password_)) {
    accept();
    return;
  }
  if (attempts_ < kLoginAttempts) {
    boxes_.warning(QStringLiteral("Password(대소문자 확인)가 정확하지 않습니다."));
    Edit1->clear();
    Edit1->setFocus();
    return;
  }
  boxes_.warning(QStringLiteral("3회이상 입력오류 입니다."));
  reject();
}

void TPasschkfrm::BitBtn2Click() {
  boxes_.information(QStringLiteral("취소 되었습니다."));
  reject();
}
