/*
 * Reads a password twice from the terminal with echo off and returns it only when both entries
 * match. NoEcho turns echo off for the span of one readLine, and its destructor puts back the
 * saved mode however the scope is left. AskLoginPassword refuses when standard input is not a
 * terminal, and otherwise hands the work to AskTwiceWithoutEcho.
 */
#include "password_prompt.h"

#include <termios.h>
#include <unistd.h>

namespace admin {
namespace {

// Echo stays off while a line is read, and is given back whatever happens.
class NoEcho {
 public:
  // If the current mode cannot be read, nothing is changed and the destructor restores nothing.
  // TCSAFLUSH also discards any input typed ahead of the prompt.
  NoEcho() : saved_ok_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!saved_ok_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~NoEcho() {
    if (saved_ok_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  termios saved_{};
  bool saved_ok_;
};

}  // namespace

std::optional<QString> AskLoginPassword(QTextStream& in, QTextStream& prompt, QString* error) {
  if (!::isatty(STDIN_FILENO)) {
    *error = QStringLiteral(
        "--login-password가 없고 암호를 물을 터미널도 없습니다. --login-password - 로 표준 "
        "입력에서 주거나, 공장 출고 암호를 그대로 두려면 --keep-factory-password를 주십시오.");
    return std::nullopt;
  }
  return AskTwiceWithoutEcho(in, prompt, QStringLiteral("지점 로그인 암호"),
                             QStringLiteral("두 번 넣은 로그인 암호가 다릅니다."), error);
}

std::optional<QString> AskTwiceWithoutEcho(QTextStream& in, QTextStream& prompt,
                                           const QString& what, const QString& mismatch,
                                           QString* error) {
  QString entries[2];
  const QString questions[2] = {what + QStringLiteral(": "), QStringLiteral("한 번 더: ")};
  for (int i = 0; i < 2; ++i) {
    prompt << questions[i] << Qt::flush;
    {
      const NoEcho quiet;
      entries[i] = in.readLine();
    }
    // The user's Enter was not echoed, so the newline is written here to move the next prompt down
    // a line.
    prompt << '\n' << Qt::flush;
  }
  // The entries are compared exactly as read, so two empty lines match and an empty string comes
  // back.
  if (entries[0] != entries[1]) {
    *error = mismatch;
    return std::nullopt;
  }
  return entries[0];
}

}  // namespace admin
