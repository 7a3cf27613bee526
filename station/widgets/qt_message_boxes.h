#pragma once

#include "message_boxes.h"

class QWidget;

namespace station {

// Modal boxes with the Korean standard buttons, each carrying the program's title (see
// PrepareApplication), also when a module shows them inside the shell.
class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void information(const QString& text, BoxButton button) override;
  void warning(const QString& text) override;
  bool question(const QString& text) override;
  void error(const QString& text) override;

 private:
  QWidget* parent_;
};

}  // namespace station
