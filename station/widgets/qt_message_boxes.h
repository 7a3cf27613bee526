#pragma once

#include "message_boxes.h"

#include <QString>

class QWidget;

namespace station {

// Modal boxes with the Korean standard buttons, each carrying the program's title.
class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QString caption, QWidget* parent = nullptr)
      : caption_(std::move(caption)), parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void information(const QString& text, BoxButton button) override;
  void warning(const QString& text) override;
  bool question(const QString& text) override;
  void error(const QString& text) override;

 private:
  QString caption_;
  QWidget* parent_;
};

}  // namespace station
