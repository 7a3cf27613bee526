/*
 * A small top-level notice window that shows one bold, centred text and then closes and deletes
 * itself. The constructor builds the label, its layout and the timer connection. Each time the
 * window is shown, showEvent calls FormShow, which centres the window over link_window_ (when one
 * was given), starts Timer1 with notice_ms_ and puts notice_text_ on the label. When the timer
 * fires, Timer1Timer closes the window, and WA_DeleteOnClose then frees it.
 */
#include "window/tmsgboxfrm.h"

#include <QFont>
#include <QVBoxLayout>

namespace vanlink {

TMsgBoxFrm::TMsgBoxFrm(QString notice_text, int notice_ms, QWidget* link_window)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Panel2(new QLabel(QStringLiteral("Message Display....."), this)),
      notice_text_(std::move(notice_text)),
      notice_ms_(notice_ms),
      link_window_(link_window) {
  setObjectName(QStringLiteral("MsgBoxFrm"));
  // Closing deletes the object, so it must be created with new and must not be used after its
  // timer fires.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Message"));
  setFixedSize(533, 54);
  setStyleSheet(QStringLiteral("TMsgBoxFrm { background: white; }"));

  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("굴림"), 16);
  font.setBold(true);
  Panel2->setFont(font);
  Panel2->setAutoFillBackground(true);
  Panel2->setStyleSheet(QStringLiteral("color: silver; background: rgb(27, 45, 88);"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel2);

  Timer1.setObjectName(QStringLiteral("Timer1"));
  connect(&Timer1, &QTimer::timeout, this, &TMsgBoxFrm::Timer1Timer);
}

void TMsgBoxFrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TMsgBoxFrm::FormShow() {
  if (link_window_) {
    QRect frame = geometry();
    frame.moveCenter(link_window_->geometry().center());
    move(frame.topLeft());
  }
  // This runs on every show, so hiding and reshowing restarts the full lifetime; with an interval
  // of 0, the window closes as soon as the event loop runs.
  Timer1.setInterval(notice_ms_);
  Timer1.start();
  Panel2->setText(notice_text_);
}

void TMsgBoxFrm::Timer1Timer() {
  // QTimer repeats by default, so it is stopped before close to keep a second timeout from
  // reaching a closing window.
  Timer1.stop();
  close();
}

}  // namespace vanlink
