// kelmar-hq: the head office's web page over a chain's central database, and its user list.
#include "database_url.h"
#include "hq/head_office.h"
#include "hq/hq_arguments.h"
#include "hq/hq_server.h"
#include "hq/hq_users.h"
#include "hq/sql_chain_reader.h"
#include "password_prompt.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

int Serve(const hq::ServeCommand& command, QTextStream& err) {
  QString error;
  const std::optional<station::DatabaseAlias> alias =
      admin::DatabaseAliasFromUrl(command.database_url, &error);
  if (!alias) {
    err << error << '\n';
    return 2;
  }
  hq::SqlChainReader reader(*alias);
  const station::SystemClock clock;
  hq::HeadOfficeOptions options;
  options.users_file = command.users_file;
  // A certificate means the server speaks HTTPS, so cookies are marked secure and the start
  // message says https.
  options.secure_cookies = !command.listen.cert_file.isEmpty();
  options.log = [](const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + line + u'\n').toUtf8();
    // Written straight to stderr with fwrite, each line prefixed with the local time.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
  };
  hq::HeadOffice office(reader, clock, options);
  hq::HqServer server(office);
  if (!server.Bind(command.listen, &error)) {
    err << error << '\n';
    return 1;
  }
  err << QStringLiteral("kelmar-hq: %1://%2:%3/ 에서 기다립니다.")
             .arg(options.secure_cookies ? QStringLiteral("https") : QStringLiteral("http"),
                  command.listen.host)
             .arg(server.port())
      << '\n'
      << Qt::flush;
  // SIGTERM and SIGINT are taken by this thread alone, which then stops the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // Blocked before the serving thread starts, so that thread and any it starts inherit the mask.
  // The signals then reach only sigwait below instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::thread serving([&server] { server.Run(); });
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  // Stop is called from this thread while Run is still going on the other thread. join waits for
  // Run to return before the reader and office it uses go out of scope.
  server.Stop();
  serving.join();
  return 0;
}

int ChangeUsers(const hq::HqCommand& command, QTextStream& err) {
  QString error;
  if (const auto* remove = std::get_if<hq::RemoveUserCommand>(&command)) {
    if (!hq::RemoveUser(remove->users_file, remove->name, &error)) {
      err << error << '\n';
      return 1;
    }
    err << QStringLiteral("사용자 %1 을(를) 지웠습니다.").arg(remove->name) << '\n';
    return 0;
  }
  const auto& add = std::get<hq::AddUserCommand>(command);
  QTextStream in(stdin);
  QString password;
  // On a terminal the password is asked twice without echo. From a pipe, one line is taken as it
  // stands, and end of input gives an empty password.
  if (::isatty(STDIN_FILENO)) {
    const std::optional<QString> asked =
        admin::AskTwiceWithoutEcho(in, err, QStringLiteral("비밀번호"),
                                   QStringLiteral("두 번 넣은 비밀번호가 다릅니다."), &error);
    if (!asked) {
      err << error << '\n';
      return 1;
    }
    password = *asked;
  } else {
    password = in.readLine();
  }
  if (!hq::SetUserPassword(add.users_file, add.name, password, &error)) {
    err << error << '\n';
    return 1;
  }
  err << QStringLiteral("사용자 %1 의 비밀번호를 %2 에 저장했습니다.").arg(add.name, add.users_file)
      << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const hq::HqCommand command = hq::ParseHqArguments(app.arguments().mid(1));
  if (std::holds_alternative<hq::HqHelpRequest>(command)) {
    out << hq::HqHelpText();
    return 0;
  }
  if (const auto* usage = std::get_if<hq::HqUsageError>(&command)) {
    err << usage->text << QStringLiteral("\n(kelmar-hq --help)\n");
    return 2;
  }
  if (const auto* serve = std::get_if<hq::ServeCommand>(&command)) return Serve(*serve, err);
  return ChangeUsers(command, err);
}
