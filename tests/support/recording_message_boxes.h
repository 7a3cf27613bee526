#pragma once

#include "message_boxes.h"

#include <QList>
#include <QString>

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
  }
  void warning(const QString& text) override { boxes.append({Kind::Warning, text}); }
  bool question(const QString& text) override {
    boxes.append({Kind::Question, text});
    return answers.isEmpty() ? false : answers.takeFirst();
  }
  void error(const QString& text) override { boxes.append({Kind::Error, text}); }

  QStringList texts() const {
    QStringList all;
    for (const Box& b : boxes) all << b.text;
    return all;
  }

  QList<Box> boxes;
  QList<bool> answers;
};
