#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace shell {

// The shell's windows see key presses before their controls: Enter in the one field that finishes
// the entry runs the window's action; Enter on a button is left to the button (see
// station::PrepareApplication); Enter anywhere else moves the focus to the next control in tab
// order and is dropped.
class EnterKeyRule final : public QObject {
 public:
  EnterKeyRule(QWidget* window, QWidget* actionField, std::function<void()> action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusNextControl(QWidget* from) const;

  QWidget* window_;
  QWidget* action_field_;
  std::function<void()> action_;
};

}  // namespace shell
