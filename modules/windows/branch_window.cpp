/*
 * A modal form for the branch settings: it reads the current values into six controls, and on 저장
 * gathers, checks and writes them, closing only when the write succeeds. Every outcome is told
 * through the message boxes passed in. RunBranchModule builds the form over whichever window is
 * active and runs it until it closes.
 */
#include "windows/branch_window.h"

#include "widgets/qt_message_boxes.h"
#include "windows/module_look.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace modules {

TBranchFrm::TBranchFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), root_(std::move(root)), boxes_(boxes) {
  setObjectName(QStringLiteral("TBranchFrm"));
  setWindowTitle(QStringLiteral("지점등록"));
  ApplyModuleLook(this);
  const BranchSettings s = ReadBranchSettings(root_);

  Edit1 = NamedControl<QLineEdit>(this, QStringLiteral("Edit1"), QStringLiteral("VOREL 코드"));
  Edit2 = NamedControl<QLineEdit>(this, QStringLiteral("Edit2"), QStringLiteral("VOREL 비밀번호"));
  Edit3 = NamedControl<QLineEdit>(this, QStringLiteral("Edit3"), QStringLiteral("은행코드"));
  ComboBox1 =
      NamedControl<QComboBox>(this, QStringLiteral("ComboBox1"), QStringLiteral("도람구분"));
  Edit4 = NamedControl<QLineEdit>(this, QStringLiteral("Edit4"), QStringLiteral("IP 주소"));
  Edit5 = NamedControl<QLineEdit>(this, QStringLiteral("Edit5"), QStringLiteral("Port 번호"));
  Edit1->setText(s.van_code);
  Edit2->setText(s.van_password);
  Edit2->setEchoMode(QLineEdit::Password);
  // The length limits follow the checks: at most 10 characters for the password, 4 for the bank
  // code and 5 for the port.
  Edit2->setMaxLength(10);
  Edit3->setText(s.bank_code);
  Edit3->setMaxLength(4);
  ComboBox1->addItem(QStringLiteral("1 (숫자형 전문, 송수신내역 transdsp)"), QStringLiteral("1"));
  ComboBox1->addItem(QStringLiteral("0 (문자형 전문, 송수신내역 center_transdsp)"),
                     QStringLiteral("0"));
  // A stored kind other than 0 or 1 gets its own item so it is shown and saved back unchanged;
  // e.g. "2" adds "2 (문자형 전문)".
  if (!s.firm_kind.isEmpty() && ComboBox1->findData(s.firm_kind) < 0)
    ComboBox1->addItem(s.firm_kind + QStringLiteral(" (문자형 전문)"), s.firm_kind);
  // An empty stored kind finds nothing (-1), and max picks the first item, "1".
  ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(s.firm_kind)));
  Edit4->setText(s.host_address);
  Edit5->setText(s.host_port);
  Edit5->setMaxLength(5);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("VOREL 코드"), Edit1);
  form->addRow(QStringLiteral("VOREL 비밀번호"), Edit2);
  form->addRow(QStringLiteral("은행코드"), Edit3);
  form->addRow(QStringLiteral("도람구분"), ComboBox1);
  form->addRow(QStringLiteral("IP 주소"), Edit4);
  form->addRow(QStringLiteral("Port 번호"), Edit5);
  QPushButton* save = NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("저장"));
  QPushButton* close = NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("닫기"));
  connect(save, &QPushButton::clicked, this, [this] {
    // On a fault or a failed write the form stays open with the clerk's entries.
    if (SaveSettings()) accept();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(buttons);
}

BranchSettings TBranchFrm::Entered() const {
  // The password is not trimmed, so a space in it is refused by the check instead of being dropped
  // quietly.
  return {Edit1->text().trimmed(), Edit2->text(),
          Edit3->text().trimmed(), ComboBox1->currentData().toString(),
          Edit4->text().trimmed(), Edit5->text().trimmed()};
}

bool TBranchFrm::SaveSettings() {
  const BranchSettings s = Entered();
  // Nothing is written until every field passes.
  if (const auto fault = CheckBranchSettings(s)) {
    boxes_.warning(*fault);
    return false;
  }
  QString error;
  if (!WriteBranchSettings(root_, s, &error)) {
    boxes_.error(QStringLiteral("설정 파일을 쓸 수 없습니다.\n%1").arg(error));
    return false;
  }
  boxes_.information(QStringLiteral("지점 정보가 저장되었습니다."));
  return true;
}

void RunBranchModule() {
  // With no active window the parent is null and the form stands on its own.
  QWidget* parent = QApplication::activeWindow();
  station::QtMessageBoxes boxes(parent);
  TBranchFrm window(station::StationRoot::installed(), boxes, parent);
  // exec blocks until the form closes, so the boxes and the form on the stack outlive it.
  window.exec();
}

}  // namespace modules
