#pragma once

#include "message_boxes.h"

#include <QList>
#include <QString>
#include <functional>

// Records every box a program shows and answers questions from a queue (No when it runs dry).
class RecordingMessageBoxes final : public station::MessageBoxes {
 public:
  enum class Kind { Information, Warning, Question, Error };
  struct Box {
    Kind kind;
    QString text;
    station::BoxButton button = station::BoxButton::Ok;
  };

  void information(const QString& text, station::BoxButton button) override {
    boxes.append({Kind::Information, text, button});
    shown();
  }
  void warning(const QString& text) override {
    boxes.append({Kind::Warning, text});
    shown();
  }
  bool question(const QString& text) override {
    boxes.append({Kind::Question, text});
    shown();
    return answers.isEmpty() ? false : answers.takeFirst();
  }
  void error(const QString& text) override {
    boxes.append({Kind::Error, text});
    shown();
  }

  QStringList texts() const {
    QStringList all;
    for (const Box& b : boxes) all << b.text;
    return all;
  }

  QList<Box> boxes;
  QList<bool> answers;
  // Runs while a box is up, as the clerk reads it: a modal box runs its own event loop.
  std::function<void()> while_shown;

 private:
  void shown() {
    if (while_shown) while_shown();
  }
};
