/*
 * Edits the VAN host address and port kept under TCP/IP in the station's communication ini file,
 * decoding the stored CP949 bytes for display. Saving checks both values and writes them through
 * SaveLinkAddress. saved_host_ and saved_port_ track what is on disk, so the test button refuses
 * to run while the fields differ from it. An unusable file disables saving and is reported once
 * the window is built.
 */
#include "linkcfg/link_settings_window.h"

#include "cp949.h"
#include "ini_file.h"
#include "link_settings.h"
#include "linksim/link_test_window.h"
#include "windows/module_look.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace linkcfg {

TLinkCfgFrm::TLinkCfgFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), root_(std::move(root)), boxes_(boxes) {
  setObjectName(QStringLiteral("TLinkCfgFrm"));
  setWindowTitle(QStringLiteral("통신환경설정"));
  modules::ApplyModuleLook(this);

  // A file that exists but cannot be used keeps keys of other tools: it is shown, never written.
  const station::IniRead file = station::IniFile::read(root_.comCfgIni());
  // This flag also disables the save button below.
  file_usable_ = file.usable();
  const auto value = [&file](QByteArrayView key) {
    // A missing key decodes from empty bytes to empty text.
    return station::cp949::Decode(file.ini.value("TCP/IP", key).value_or(QByteArray()));
  };
  saved_host_ = value("Ip Address");
  saved_port_ = value("Port No");

  Edit1 = modules::NamedControl<QLineEdit>(this, QStringLiteral("Edit1"),
                                           QStringLiteral("VAN 호스트 주소"));
  Edit2 =
      modules::NamedControl<QLineEdit>(this, QStringLiteral("Edit2"), QStringLiteral("Port 번호"));
  Edit1->setText(saved_host_);
  // 253 is the longest a DNS host name can be; 5 digits hold any port up to 65535.
  Edit1->setMaxLength(253);
  Edit2->setText(saved_port_);
  Edit2->setMaxLength(5);
  BitBtn1 = modules::NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("저장"));
  BitBtn2 = modules::NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("연결 시험"));
  BitBtn3 = modules::NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("닫기"));
  BitBtn1->setEnabled(file_usable_);
  connect(BitBtn1, &QPushButton::clicked, this, &TLinkCfgFrm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TLinkCfgFrm::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("VAN 호스트 주소"), Edit1);
  form->addRow(QStringLiteral("Port 번호"), Edit2);
  auto* where = new QLabel(QStringLiteral("설정 파일: %1").arg(root_.comCfgIni()), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  auto* top = new QVBoxLayout(this);
  top->addWidget(where);
  top->addLayout(form);
  top->addLayout(buttons);
  if (!file_usable_) boxes_.warning(station::UnusableIniText(root_.comCfgIni(), file));
}

bool TLinkCfgFrm::BitBtn1Click() {
  const QString host = Edit1->text().trimmed();
  const QString port = Edit2->text().trimmed();
  // The host is checked before the port, and only the first fault is shown.
  for (const auto& fault : {station::HostAddressFault(host), station::PortFault(port)}) {
    if (!fault) continue;
    boxes_.warning(*fault);
    return false;
  }
  QString error;
  // On a write failure the saved values stay as they were, so the test still refuses the unsaved
  // edits.
  if (!station::SaveLinkAddress(root_, host, port, &error)) {
    boxes_.error(QStringLiteral("설정 파일을 쓸 수 없습니다.\n%1").arg(error));
    return false;
  }
  // Kept so BitBtn2Click compares the fields against what is now written.
  saved_host_ = host;
  saved_port_ = port;
  boxes_.information(QStringLiteral("통신환경이 저장되었습니다."));
  return true;
}

// The test runs on what is saved, as the link program would: edits not saved yet are named first.
void TLinkCfgFrm::BitBtn2Click() {
  // Both sides are trimmed, so added spaces alone are not a change.
  if (Edit1->text().trimmed() != saved_host_ || Edit2->text().trimmed() != saved_port_) {
    boxes_.warning(
        QStringLiteral("바꾼 주소를 먼저 저장하십시오. 연결 시험은 저장된 설정으로 합니다."));
    return;
  }
  // A child of this window, deleted when closed; open() shows it window-modal, and the test starts
  // at once.
  auto* test = new linksim::TLinkSimFrm(root_, boxes_, this);
  test->setAttribute(Qt::WA_DeleteOnClose);
  test->open();
  test->BitBtn1Click();
}

}  // namespace linkcfg
