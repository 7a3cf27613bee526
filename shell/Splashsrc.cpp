/*
 * Frameless-of-logic splash window: a picture over a one-line status strip, kept above the other
 * windows. The main window's timer sets the status text and closes it, and a click on the picture
 * closes it early. The picture is loaded on every show, not during construction.
 */
#include "Splashsrc.h"

#include "picture_label.h"
#include "shell_look.h"

#include <QLabel>
#include <QVBoxLayout>

TSplashfrm::TSplashfrm(const station::StationRoot& root, station::MessageBoxes& boxes,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), root_(root), boxes_(boxes) {
  setObjectName(QStringLiteral("Splashfrm"));
  setWindowTitle(QStringLiteral("도람 켈마르 펌뱅킹 Starting.."));
  setFont(shell::ShellFont());
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(255, 252, 230));
  setPalette(background);

  Image1 = new shell::PictureLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  connect(Image1, &shell::PictureLabel::clicked, this, &TSplashfrm::Image1Click);

  Panel1 = new QLabel(QStringLiteral("  Loading."), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  shell::StyleStatusStrip(Panel1);
  Panel1->setFixedHeight(22);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Image1, 1);
  layout->addWidget(Panel1);
  resize(454, 305);
  shell::CentreOnScreen(this);
}

void TSplashfrm::SetStatusText(const QString& text) { Panel1->setText(text); }

QString TSplashfrm::StatusText() const { return Panel1->text(); }

void TSplashfrm::Image1Click() { close(); }

void TSplashfrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A missing picture is reported through boxes_ on each show.
  Image1->LoadPicture(root_.shellAsset(QStringLiteral("splash.jpg")), boxes_);
}
