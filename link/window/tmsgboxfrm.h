#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace vanlink {

// The notice window: shows one text and closes and frees itself after its lifetime. It is not
// modal; several may be open at once, each with its own lifetime.
class TMsgBoxFrm final : public QWidget {
  Q_OBJECT

 public:
  TMsgBoxFrm(QString notice_text, int notice_ms, QWidget* link_window);

  QLabel* Panel2;
  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void Timer1Timer();

  QString notice_text_;
  int notice_ms_;
  QWidget* link_window_;
};

}  // namespace vanlink
