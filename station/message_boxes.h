#pragma once

#include <QString>

namespace station {

enum class BoxButton { Ok, Yes };

// Every modal box of a program goes through this, so tests can answer it in advance.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void information(const QString& text, BoxButton button = BoxButton::Ok) = 0;
  virtual void warning(const QString& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool question(const QString& text) = 0;
  // The application's standard error display, for errors that escape a handler.
  virtual void error(const QString& text) = 0;
};

}  // namespace station
