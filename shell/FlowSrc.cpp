/*
 * Shows readme.txt from the station's shell assets as read-only text, reading the file again on
 * every show the program makes.
 */
#include "FlowSrc.h"

#include "cp949.h"
#include "message_boxes.h"
#include "shell_look.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

TFlowfrm::TFlowfrm(const station::StationRoot& root, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), root_(root), boxes_(boxes) {
  setObjectName(QStringLiteral("Flowfrm"));
  setWindowTitle(QStringLiteral("켈마르펌뱅킹 사용설명서"));
  setFont(shell::ShellFont());

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // Read-only yet selectable, so the clerk can copy text out of the manual.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  Memo1->setFont(shell::FixedPitchFont());
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
  resize(615, 400);
}

void TFlowfrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore from minimised, so only a
  // show() or exec() rereads the file.
  if (!event->spontaneous()) FormShow();
}

void TFlowfrm::FormShow() {
  Memo1->clear();
  const QString path = root_.shellAsset(QStringLiteral("readme.txt"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    boxes_.warning(path + QStringLiteral(" 파일을 찾을수 없습니다."));
    // Closing from inside the show would leave exec() waiting on a hidden window.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  // Decoded as CP949, then CR LF made LF so that no carriage returns reach the editor.
  QString text = station::cp949::Decode(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo1->setPlainText(text);
}
