// kelmar-chain: the head office administrator's tool for a chain's central PostgreSQL database
// (init, add-station, upgrade, remove-station). Run `kelmar-chain --help`.
#include "chain_arguments.h"
#include "chain_setup.h"
#include "database.h"
#include "database_url.h"
#include "role_password.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr char kConnection[] = "kelmar-chain";

std::optional<QSqlDatabase> Connect(const station::DatabaseAlias& alias, QString* error) {
  QSqlDatabase db =
      QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QString::fromLatin1(kConnection));
  if (!db.isValid()) {
    *error = QStringLiteral("PostgreSQL 드라이버(QPSQL)가 설치되어 있지 않습니다.");
    return std::nullopt;
  }
  db.setHostName(alias.host);
  db.setPort(alias.port);
  db.setUserName(alias.user);
  db.setPassword(alias.password);
  db.setDatabaseName(alias.database);
  db.setConnectOptions(*station::PostgresConnectOptions(alias));
  if (!db.open()) {
    *error = QStringLiteral("데이터베이스에 연결할 수 없습니다: %1").arg(db.lastError().text());
    return std::nullopt;
  }
  // The result of this statement is not checked; a failure here does not stop the command.
  QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
  return db;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QTextStream in(stdin);

  const chain::ChainArguments parsed = chain::ParseChainArguments(app.arguments().mid(1));
  if (std::holds_alternative<chain::ChainHelp>(parsed)) {
    out << chain::ChainHelpText();
    return 0;
  }
  if (const auto* usage = std::get_if<chain::ChainUsageError>(&parsed)) {
    err << "kelmar-chain: " << usage->text << "\nkelmar-chain --help 로 사용법을 보십시오.\n";
    return 2;
  }
  const chain::ChainCommand& command = std::get<chain::ChainCommand>(parsed);

  // A database of - takes the URL from the first line of stdin. A password source reading stdin
  // afterwards therefore gets the following line.
  const QString url = command.database == u"-" ? in.readLine().trimmed() : command.database;
  QString error;
  const std::optional<station::DatabaseAlias> alias = admin::DatabaseAliasFromUrl(url, &error);
  if (!alias) {
    err << "kelmar-chain: " << error << '\n';
    return 2;
  }
  // The head office tool works on the whole database, so a URL that names one schema is refused
  // with exit code 2.
  if (!alias->schema.isEmpty()) {
    err << "kelmar-chain: 본사 도구의 주소에는 schema= 를 주지 않습니다.\n";
    return 2;
  }

  // A password typed by nobody is made here and shown once; a script gives its own on stdin.
  QString generated;
  // On a terminal a password is generated rather than read. From a pipe, one more line is read,
  // and end of input refuses the command.
  const chain::PasswordSource password = [&](QString* why) -> std::optional<QString> {
    if (::isatty(STDIN_FILENO)) {
      generated = chain::NewRolePassword();
      return generated;
    }
    const QString line = in.readLine();
    if (line.isNull()) {
      *why = QStringLiteral("새 역할의 암호를 표준 입력에서 한 줄로 주십시오.");
      return std::nullopt;
    }
    return line;
  };

  chain::ChainResult result;
  {
    std::optional<QSqlDatabase> db = Connect(*alias, &error);
    if (!db) {
      err << "kelmar-chain: " << error << '\n';
      // Removed even on a failed connect, because addDatabase had already registered the name.
      QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
      return 1;
    }
    if (command.command == u"init")
      result = chain::InitChain(*db, password);
    else if (command.command == u"add-station")
      result = chain::AddStation(*db, command.code, password, command.adopt);
    else if (command.command == u"upgrade")
      result = chain::UpgradeChain(*db);
    else
      result = chain::RemoveStation(*db, command.code, command.drop_data);
    db->close();
  }
  QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));

  if (!result.ok) {
    // upgrade keeps the stations it brought up to date; every other command changed nothing.
    if (command.command == u"upgrade")
      for (const QString& line : result.done) out << line << '\n';
    err << "kelmar-chain: " << result.error << '\n';
    return 1;
  }
  for (const QString& line : result.done) out << line << '\n';
  // The password is shown only when one was generated and the command reports that it created a
  // role; a password from stdin is never echoed.
  if (result.role_created && !generated.isEmpty())
    out << "새 역할의 암호 (다시 보여주지 않으니 지금 옮겨 두십시오): " << generated << '\n';
  return 0;
}
