#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Runs `show`, which opens a modal message box, and returns the box's window title; the box is
// closed as soon as it is up. For tests of the real boxes, not of the recording double.
inline QString TitleOfTheBoxShownBy(const std::function<void()>& show) {
  QString title;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      box->done(0);
    }
  });
  poll.start();
  show();
  return title;
}
