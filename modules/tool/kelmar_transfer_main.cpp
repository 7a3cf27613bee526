// kelmar-transfer: prepares a transfer file from a CSV or .xlsx list of accounts, and reports the
// transfers of a date range, with the same functions as the station's windows.
#include "database.h"
#include "file_modes.h"
#include "registers/account_groups.h"
#include "transfer/account_sources.h"
#include "transfer/prepare_transfer.h"
#include "transfer/report_table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <chrono>
#include <cstdio>

namespace {

// Exit statuses a script can act on.
enum Exit { kDone = 0, kBadInput = 1, kRefused = 1, kUsage = 2, kStationFault = 3 };

// Writes the text as UTF-8 followed by a newline; used for results on stdout and for faults on
// stderr.
void Print(FILE* to, const QString& text) {
  std::fputs(text.toUtf8().constData(), to);
  std::fputc('\n', to);
}

// Prints the problem and then the whole help text, and gives the usage status 2 for the caller to
// return.
int Usage(const QCommandLineParser& parser, const QString& problem) {
  Print(stderr, problem);
  Print(stderr, parser.helpText());
  return kUsage;
}

// Set as the application description, so it appears in the help text; the exit statuses it lists
// match the Exit values that Prepare and Report return.
const char kDescription[] =
    "Prepares transfer files and reports transfers of a station.\n"
    "이체파일을 작성하고 송수신 내역을 조회합니다.\n\n"
    "  kelmar-transfer prepare STATION_FOLDER --direction deposit|withdrawal\n"
    "      --institution CODE --trade-code CODE --date YYYYMMDD ACCOUNTS.csv|.xlsx [--replace]\n"
    "      [--wait SECONDS]\n"
    "  kelmar-transfer prepare STATION_FOLDER --direction deposit|withdrawal\n"
    "      --institution CODE --trade-code CODE --date YYYYMMDD --group NAME [AMOUNTS.csv|.xlsx]\n"
    "      [--replace] [--wait SECONDS]   (the group's accounts; amounts of this time from the\n"
    "      list, if given)\n"
    "      [--past-date]\n"
    "  kelmar-transfer report STATION_FOLDER --from YYYYMMDD --to YYYYMMDD\n"
    "      [--direction deposit|withdrawal] [--csv FILE] [--xlsx FILE]\n\n"
    "--replace replaces a file still waiting to be sent (송신대기) or one no row speaks for; a\n"
    "file that has left (송신완료, 결과수신, 확인필요) is never replaced.\n"
    "--wait: how long to wait for the station lock held by another exchange (default 30).\n\n"
    "Exit status: 0 done, 1 bad input or refused (an existing file, the station lock held;\n"
    "nothing written), 2 usage, 3 station or database fault.";

// Only the exact lowercase words are taken; "Deposit" or an empty value gives nullopt.
std::optional<station::Direction> ParseDirection(const QString& text) {
  if (text == u"deposit") return station::Direction::Deposit;
  if (text == u"withdrawal") return station::Direction::Withdrawal;
  return std::nullopt;
}

// Prints the opening error to stderr on failure, so callers only have to map nullopt to the
// station-fault status.
std::optional<QSqlDatabase> OpenDatabase(const station::StationRoot& root) {
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("kelmar-transfer"), &error);
  if (!db) Print(stderr, error);
  return db;
}

// The accounts of the file: a list, or a saved group with its usual amounts or this time's from a
// list.
std::optional<QList<transfer::InputLine>> AccountsToPrepare(
    const QCommandLineParser& parser, const QSqlDatabase& db,
    const transfer::TransferRequest& request, station::TransferLayout layout) {
  // args[2] is the list file when it is present; Prepare has already made sure it is present
  // unless --group is given.
  const QStringList args = parser.positionalArguments();
  QString error;
  std::optional<QList<transfer::InputLine>> lines;
  // Without --group, the list file gives both the accounts and their amounts.
  if (!parser.isSet(QStringLiteral("group"))) {
    lines = transfer::ReadAccountsFile(args[2], &error);
  } else if (const auto group = registers::LoadGroup(
                 db, request.institution_code, parser.value(QStringLiteral("group")), &error)) {
    // A group of the other side is refused, which leaves lines empty so that the message set here
    // gets printed. With no list file, the group's members give the lines; with one,
    // AmountsFromList takes this time's amounts for the group.
    if (group->side != request.direction)
      error = QStringLiteral("그룹 '%1'은(는) %2 그룹입니다.")
                  .arg(group->name, station::DirectionName(group->side));
    else if (args.size() < 3)
      lines = registers::GroupLines(group->members);
    else if (const auto list = transfer::ReadAccountsFile(args[2], &error))
      lines = registers::AmountsFromList(*group, *list, layout, &error);
  }
  // Every failing branch leaves an error text behind, and it is printed here once.
  if (!lines) Print(stderr, error);
  return lines;
}

// The checks run from cheapest to dearest: arguments, request fields, the trade date, then the
// database and the list. SaveTransfer is called only after every line has passed, so any earlier
// failure writes nothing.
int Prepare(const QCommandLineParser& parser, const station::StationRoot& root) {
  const QStringList args = parser.positionalArguments();
  const bool from_group = parser.isSet(QStringLiteral("group"));
  // Needs three positionals (command, station, list), or two when --group supplies the accounts.
  if (args.size() != 3 && !(from_group && args.size() == 2))
    return Usage(parser, QStringLiteral("prepare needs STATION_FOLDER and ACCOUNTS"));
  const auto direction = ParseDirection(parser.value(QStringLiteral("direction")));
  if (!direction) return Usage(parser, QStringLiteral("--direction must be deposit or withdrawal"));
  const transfer::TransferRequest request{*direction, parser.value(QStringLiteral("institution")),
                                          parser.value(QStringLiteral("trade-code")),
                                          parser.value(QStringLiteral("date"))};
  bool wait_ok = false;
  // --wait has a default of 30, so leaving it out parses as 30; "-5" or "abc" is a usage error.
  const int wait_seconds = parser.value(QStringLiteral("wait")).toInt(&wait_ok);
  if (!wait_ok || wait_seconds < 0)
    return Usage(parser, QStringLiteral("--wait takes a number of seconds"));
  const station::TransferLayout layout = transfer::StationLayout(root);
  if (const auto fault = transfer::CheckRequest(request, layout)) {
    Print(stderr, *fault);
    return kBadInput;
  }
  // Ahead passes, Past passes only with --past-date, and TooFar is always refused.
  switch (transfer::TradeDateSpanFrom(request.trade_date, QDate::currentDate())) {
    case transfer::TradeDateSpan::Ahead:
      break;
    case transfer::TradeDateSpan::Past:
      if (parser.isSet(QStringLiteral("past-date"))) break;
      Print(stderr, transfer::PastDateText(request.trade_date) +
                        QStringLiteral(" 지난 날짜로 작성하려면 --past-date를 주십시오."));
      return kBadInput;
    case transfer::TradeDateSpan::TooFar:
      Print(stderr, transfer::TooFarDateText(request.trade_date));
      return kBadInput;
  }
  auto db = OpenDatabase(root);
  if (!db) return kStationFault;
  const auto lines = AccountsToPrepare(parser, *db, request, layout);
  if (!lines) {
    Print(stderr, QStringLiteral("오류가 있어 아무것도 작성하지 않았습니다."));
    return kBadInput;
  }
  // The name printed before each line fault: the list file, or the group name when no list was
  // given.
  const QString source = args.value(2, parser.value(QStringLiteral("group")));
  const transfer::CheckedAccounts accounts = transfer::CheckAccountLines(*lines, layout);
  // Every line fault is printed, not only the first, so the whole list can be fixed in one pass.
  for (const transfer::CheckedLine& l : accounts.lines)
    if (l.fault != transfer::LineFault::None)
      Print(stderr, source + QStringLiteral(": ") + transfer::DescribeFault(l, layout));
  if (accounts.lines.isEmpty()) Print(stderr, QStringLiteral("이체할 계좌가 없습니다."));
  if (accounts.file_fault) Print(stderr, *accounts.file_fault);
  // ok() is false on any line fault, on a file fault, or when there are no lines at all.
  if (!accounts.ok()) {
    Print(stderr, QStringLiteral("오류가 있어 아무것도 작성하지 않았습니다."));
    return kBadInput;
  }
  // The date warning is printed but does not stop the file from being written.
  if (const auto warning = transfer::TradeDateWarning(*db, request.trade_date))
    Print(stderr, QStringLiteral("경고: ") + *warning);
  const bool replace = parser.isSet(QStringLiteral("replace"));
  const transfer::PrepareResult result = transfer::SaveTransfer(
      root, *db, layout, request, accounts, replace, std::chrono::seconds(wait_seconds));
  if (!result.ok) {
    Print(stderr, result.error);
    // A refusal, such as an existing file or a held lock, gives status 1; any other failure is a
    // station fault and gives 3.
    return result.refused ? kRefused : kStationFault;
  }
  // Prints the written path, the record count and the total as GroupedNumber formats it.
  Print(stdout, QStringLiteral("%1: %2건 %3원")
                    .arg(result.path)
                    .arg(result.count)
                    .arg(station::GroupedNumber(result.total_amount)));
  return kDone;
}

// The table is printed tab-separated on stdout before any file is written, so a failed CSV or
// .xlsx write still leaves the list printed but returns 3.
int Report(const QCommandLineParser& parser, const station::StationRoot& root) {
  if (parser.positionalArguments().size() != 2)
    return Usage(parser, QStringLiteral("report needs STATION_FOLDER"));
  const QString from = parser.value(QStringLiteral("from"));
  const QString to = parser.value(QStringLiteral("to"));
  // Each date must parse as a day that exists. The order of --from and --to is not checked here.
  for (const QString& d : {from, to})
    if (!QDate::fromString(d, QStringLiteral("yyyyMMdd")).isValid())
      return Usage(parser, QStringLiteral("--from and --to take dates YYYYMMDD"));
  // Without --direction, both sides are listed.
  std::optional<station::Direction> direction;
  if (parser.isSet(QStringLiteral("direction"))) {
    direction = ParseDirection(parser.value(QStringLiteral("direction")));
    if (!direction)
      return Usage(parser, QStringLiteral("--direction must be deposit or withdrawal"));
  }
  auto db = OpenDatabase(root);
  if (!db) return kStationFault;
  QString error;
  const auto transfers = transfer::ListTransfers(*db, from, to, direction, &error);
  if (!transfers) {
    Print(stderr, QStringLiteral("내역을 읽을 수 없습니다: %1").arg(error));
    return kStationFault;
  }
  const station::ReportTable table = transfer::TransferListTable(*transfers);
  Print(stdout, table.headings.join(u'\t'));
  for (const QStringList& row : table.rows) Print(stdout, row.join(u'\t'));
  if (parser.isSet(QStringLiteral("csv")) &&
      !station::WriteCsv(table, parser.value(QStringLiteral("csv")), &error)) {
    Print(stderr, error);
    return kStationFault;
  }
  if (parser.isSet(QStringLiteral("xlsx")) &&
      !station::WriteXlsx(table, parser.value(QStringLiteral("xlsx")), &error)) {
    Print(stderr, error);
    return kStationFault;
  }
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  station::UseStationFileModes();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kelmar-transfer"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("prepare or report"));
  parser.addPositionalArgument(QStringLiteral("station"), QStringLiteral("the station folder"));
  const QList<QCommandLineOption> options = {
      {QStringLiteral("direction"), QStringLiteral("deposit or withdrawal"),
       QStringLiteral("side")},
      {QStringLiteral("institution"), QStringLiteral("institution code"), QStringLiteral("code")},
      {QStringLiteral("trade-code"), QStringLiteral("trade code (91, 70, 80, 92, 01)"),
       QStringLiteral("code")},
      {QStringLiteral("date"), QStringLiteral("trade date"), QStringLiteral("yyyymmdd")},
      {QStringLiteral("group"), QStringLiteral("the saved account group of the institution"),
       QStringLiteral("name")},
      {QStringLiteral("replace"),
       QStringLiteral("replace a file of that day and institution still waiting to be sent")},
      {QStringLiteral("wait"),
       QStringLiteral("wait up to this long for the station lock (default 30)"),
       QStringLiteral("seconds"), QStringLiteral("30")},
      {QStringLiteral("past-date"), QStringLiteral("take a trade date before today")},
      {QStringLiteral("from"), QStringLiteral("first trade date"), QStringLiteral("yyyymmdd")},
      {QStringLiteral("to"), QStringLiteral("last trade date"), QStringLiteral("yyyymmdd")},
      {QStringLiteral("csv"), QStringLiteral("also write the list as CSV (CP949)"),
       QStringLiteral("file")},
      {QStringLiteral("xlsx"), QStringLiteral("also write the list as .xlsx"),
       QStringLiteral("file")},
  };
  parser.addOptions(options);
  // process handles --help and option parse errors itself, before any command runs.
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  if (args.size() < 2)
    return Usage(parser, QStringLiteral("a command and a station folder are needed"));
  // args[1] is the station folder for both commands; each command checks the rest of the
  // positionals itself.
  const station::StationRoot root(args[1]);
  if (args[0] == u"prepare") return Prepare(parser, root);
  if (args[0] == u"report") return Report(parser, root);
  return Usage(parser, QStringLiteral("unknown command: ") + args[0]);
}
