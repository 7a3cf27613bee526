/*
 * Dialog that replaces the branch's login password. It has three masked fields, each capped at
 * four characters. Each time the program shows it, FormShow clears the old-password field and
 * ReadStoredPassword rereads the stored value, hiding the old-password row when there is no
 * settings file. ChangePassword checks the old, new and confirm fields in that order, asks for
 * confirmation, then hashes the new password and writes it to the branch settings.
 */
#include "Passwdsrc.h"

#include "enter_key.h"
#include "login_password.h"
#include "message_boxes.h"
#include "shell_look.h"
#include "shell_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// A field accepts at most this many characters, so a password can be no longer than four.
constexpr int kPasswordLength = 4;

}  // namespace

TPasswdfrm::TPasswdfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
                       QWidget* parent)
    : QDialog(parent), root_(root), boxes_(boxes) {
  setObjectName(QStringLiteral("Passwdfrm"));
  setWindowTitle(QStringLiteral("비밀번호 변경 화면"));
  setFont(shell::ShellFont());
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* grid = new QGridLayout(this);
  // Each call puts a raised caption label and a masked field side by side in the next free grid
  // row.
  const auto row = [this, grid](const QString& name, const QString& caption) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setMaxLength(kPasswordLength);
    shell::ShowAsAsterisks(field);
    auto* label = new QLabel(caption, this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    const int r = grid->rowCount();
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
    return std::pair{label, field};
  };
  std::tie(Panel3, Edit3) = row(QStringLiteral("Edit3"), QStringLiteral("기존암호 입력"));
  Edit1 = row(QStringLiteral("Edit1"), QStringLiteral("신규암호 입력")).second;
  Edit2 = row(QStringLiteral("Edit2"), QStringLiteral("암호 확인")).second;

  Button1 = new QPushButton(QStringLiteral("변경"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("취소"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  // Neither button is an auto-default and neither takes focus from the keyboard, so Enter in a
  // field does not press them. Enter in Edit2 runs ChangePassword through EnterKeyRule instead.
  for (QPushButton* button : {Button1, Button2}) {
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::ClickFocus);
  }
  connect(Button1, &QPushButton::clicked, this, &TPasswdfrm::ChangePassword);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);

  setTabOrder(Edit3, Edit1);
  setTabOrder(Edit1, Edit2);
  new shell::EnterKeyRule(this, Edit2, [this] { ChangePassword(); });
}

void TPasswdfrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only shows started by the program, such as exec, reset the fields; a show from the window
  // system keeps what was typed.
  if (!event->spontaneous()) FormShow();
}

void TPasswdfrm::FormShow() {
  Edit3->clear();
  ReadStoredPassword();
}

void TPasswdfrm::ReadStoredPassword() {
  stored_password_.clear();
  const station::BranchSettings settings = station::ReadBranchSettings(root_);
  // Without a settings file, the old-password row is hidden and stored_password_ stays empty, so
  // ChangePassword skips the old-password check.
  Panel3->setVisible(settings.exists);
  Edit3->setVisible(settings.exists);
  if (!settings.problem.isEmpty()) {
    // The current password cannot be checked, and the file must not be written over.
    boxes_.warning(settings.problem);
    // The reject is queued so that it runs once the show has finished and the dialog's event loop
    // is running.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  stored_password_ = settings.value(QStringLiteral("Password"));
}

void TPasswdfrm::ChangePassword() {
  // An empty stored password skips the comparison, so any text in Edit3 is accepted.
  if (!stored_password_.isEmpty() && !station::PasswordMatches(Edit3->text(), stored_password_)) {
    boxes_.warning(QStringLiteral("이미 등록되어 있는 암호를 정확히 입력해 주십시요."));
    Edit3->setFocus();
    return;
  }
  if (Edit1->text().isEmpty()) {
    boxes_.warning(QStringLiteral("암호를 입력하시기 바랍니다."));
    Edit1->setFocus();
    return;
  }
  if (Edit1->text() != Edit2->text()) {
    boxes_.warning(QStringLiteral("입력하신 암호가 일치하지 않습니다."));
    Edit2->setFocus();
    return;
  }
  if (!boxes_.question(QStringLiteral("암호를 변경하시겠습니까?"))) return;

  const QString hashed = station::HashLoginPassword(Edit1->text());
  // The settings are read again just before writing, so a problem that appeared after the dialog
  // opened stops the write.
  const station::BranchSettings settings = station::ReadBranchSettings(root_);
  if (!settings.problem.isEmpty()) {
    boxes_.warning(settings.problem);
    return;
  }
  // An empty hash is treated like a failed write and reported with the config.ini path.
  if (hashed.isEmpty() || !station::WriteBranchSetting(root_, QStringLiteral("Password"), hashed)) {
    boxes_.error(QStringLiteral("Unable to write to %1").arg(root_.configIni()));
    return;
  }
  boxes_.information(QStringLiteral("변경 되었습니다."));
  accept();
}
