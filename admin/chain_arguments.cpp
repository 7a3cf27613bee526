#include "chain_arguments.h"

namespace chain {

ChainArguments ParseChainArguments(const QStringList& arguments) {
  if (arguments.isEmpty() || arguments.contains(u"--help") || arguments.contains(u"-h"))
    return ChainHelp{};
  ChainCommand command;
  command.command = arguments.first();
  const bool with_code = command.command == u"add-station" || command.command == u"remove-station";
  if (!with_code && command.command != u"init" && command.command != u"upgrade")
    return ChainUsageError{QStringLiteral("알 수 없는 명령입니다: %1").arg(command.command)};
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == u"--database") {
      if (i + 1 >= arguments.size())
        return ChainUsageError{QStringLiteral("--database 다음에 주소를 주십시오.")};
      command.database = arguments.at(++i);
    } else if (argument == u"--drop-data" && command.command == u"remove-station") {
      command.drop_data = true;
    } else if (argument == u"--adopt" && command.command == u"add-station") {
      command.adopt = true;
    } else if (with_code && command.code.isEmpty() && !argument.startsWith(u'-')) {
      command.code = argument;
    } else {
      return ChainUsageError{QStringLiteral("알 수 없는 인자입니다: %1").arg(argument)};
    }
  }
  if (with_code && command.code.isEmpty())
    return ChainUsageError{QStringLiteral("%1 에는 지점 코드를 주십시오.").arg(command.command)};
  if (command.database.isEmpty())
    return ChainUsageError{QStringLiteral("--database 주소를 주십시오.")};
  return command;
}

QString ChainHelpText() {
  return QStringLiteral(
      "kelmar-chain: sets up a chain's central PostgreSQL database for its stations and its\n"
      "head office. Run it as a database administrator who may create roles and schemas.\n"
      "\n"
      "  kelmar-chain init --database URL\n"
      "      Once per database: the owner role kelmar_chain (no login), the schema chain with\n"
      "      the head office's summary tables, and the head office's read-only login role\n"
      "      kelmar_hq. Closes the public schema and temporary tables to every other role.\n"
      "      Run again, it brings the chain schema up to date.\n"
      "  kelmar-chain add-station CODE --database URL [--adopt]\n"
      "      The station's schema CODE with every station table (owned by kelmar_chain), the\n"
      "      triggers that keep the head office's summary, and the login role CODE, which may\n"
      "      read and write its own tables only. Run again on a station of the chain, it brings\n"
      "      its tables and triggers up to date and leaves its role alone. --adopt takes over a\n"
      "      station's schema made before the chain (one role for every station), rows kept.\n"
      "  kelmar-chain upgrade --database URL\n"
      "      The chain schema and every station's tables and triggers brought up to date.\n"
      "  kelmar-chain remove-station CODE --database URL [--drop-data]\n"
      "      Drops the station's login role. Its tables and summary rows stay, unless\n"
      "      --drop-data is given; add-station CODE gives it a new role later.\n"
      "\n"
      "A new role's password (kelmar_hq at init, CODE at add-station) is read from standard\n"
      "input, one line; on a terminal, a password is made and printed once instead. Only its\n"
      "SCRAM-SHA-256 verifier is sent to the server. Passwords are printable ASCII.\n"
      "\n"
      "URL: postgresql://USER@HOST:PORT/DATABASE?sslmode=verify-full&sslrootcert=FILE\n"
      "     (the administrator's password from ~/.pgpass or PGPASSWORD; \"-\" reads the URL\n"
      "     from the first line of standard input)\n"
      "\n"
      "The station then runs: kelmar-station init FOLDER ... --database\n"
      "  'postgresql://CODE:PASSWORD@HOST:PORT/DATABASE?sslmode=verify-full&...&schema=CODE'\n"
      "\n"
      "Exit status: 0 done, 1 failed (nothing changed), 2 usage error.\n");
}

}  // namespace chain
