/*
 * About dialog: the splash picture above a status strip that shows the version text. The picture
 * is loaded only on shows started by the program, and a click on it closes the dialog.
 */
#include "aboutsrc.h"

#include "picture_label.h"
#include "shell_look.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TAboutFrm::TAboutFrm(const station::StationRoot& root, station::MessageBoxes& boxes,
                     QWidget* parent)
    : QDialog(parent), root_(root), boxes_(boxes) {
  setObjectName(QStringLiteral("AboutFrm"));
  setWindowTitle(QStringLiteral("도람켈마르 펌뱅킹 V0.1"));
  setFont(shell::ShellFont());

  Image1 = new shell::PictureLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  connect(Image1, &shell::PictureLabel::clicked, this, &TAboutFrm::Image1Click);

  Panel1 = new QLabel(QStringLiteral(" 도람켈마르 펌뱅킹 V0.5"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  shell::StyleStatusStrip(Panel1);
  Panel1->setFixedHeight(22);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Image1, 1);
  layout->addWidget(Panel1);
  resize(454, 305);
}

// Clicking the picture closes the dialog through reject, which ends the caller's exec.
void TAboutFrm::Image1Click() { reject(); }

void TAboutFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, such as a restore, does not reload the picture or repeat its error
  // message.
  if (!event->spontaneous())
    Image1->LoadPicture(root_.shellAsset(QStringLiteral("splash.jpg")), boxes_);
}
