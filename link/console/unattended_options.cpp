/*
 * Reads the command line for the modes that run without the window, and supplies their help text.
 * AsksForUnattendedRun only looks for a mode flag. ParseUnattendedOptions checks every argument
 * after the program name and takes value options together with the argument that follows. After
 * the loop it checks the combinations: the link test alone, exactly one of send and receive, list
 * options only with receive, and a start not after the end.
 */
#include "console/unattended_options.h"

#include "link_check_report.h"

namespace vanlink::console {
namespace {

std::optional<QDate> ParseDate(const QString& text) {
  // Exactly eight characters are required before parsing, so only the full YYYYMMDD form is
  // accepted; an impossible day such as month 13 then fails the validity check.
  if (text.size() != 8) return std::nullopt;
  const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
  if (!date.isValid()) return std::nullopt;
  return date;
}

}  // namespace

bool AsksForUnattendedRun(const QStringList& arguments) {
  // Any mode flag anywhere after the program name is enough, even when the remaining arguments
  // would not parse; their errors are then reported by ParseUnattendedOptions instead of the
  // window opening.
  for (const QString& a : arguments.mid(1))
    if (a == u"--send" || a == u"--receive" || a == u"--help" || a == u"-h" ||
        a == QLatin1String(station::kCheckLinkOption))
      return true;
  return false;
}

std::optional<UnattendedOptions> ParseUnattendedOptions(const QStringList& arguments,
                                                        QString* error) {
  UnattendedOptions options;
  bool send = false;
  bool receive = false;
  bool kind_given = false;
  // Writes the reason through error, so error must not be null whenever parsing can fail.
  const auto fail = [&](const QString& why) -> std::optional<UnattendedOptions> {
    *error = why;
    return std::nullopt;
  };
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // Help returns at once and ignores whatever follows it, even unknown options; an unknown
    // option before it has already failed.
    if (a == u"--help" || a == u"-h") {
      options.help = true;
      return options;
    }
    if (a == u"--send") {
      send = true;
      continue;
    }
    if (a == QLatin1String(station::kCheckLinkOption)) {
      options.check_link = true;
      continue;
    }
    if (a == u"--receive") {
      receive = true;
      continue;
    }
    // Anything else that is not one of the four value options is rejected; a repeated flag such as
    // --send twice is accepted.
    if (a != u"--kind" && a != u"--from" && a != u"--to" && a != u"--wait")
      return fail(QStringLiteral("알 수 없는 옵션입니다: %1").arg(a));
    // The value is consumed with ++i, so it is never read as an option: "--from --send" fails as a
    // bad date rather than selecting send.
    if (i + 1 >= arguments.size()) return fail(QStringLiteral("%1 다음에 값이 없습니다.").arg(a));
    const QString value = arguments[++i];
    if (a == u"--kind") {
      // Exactly one letter from ASREB; a later --kind overrides an earlier one.
      if (value.size() != 1 || !QStringLiteral("ASREB").contains(value.at(0)))
        return fail(QStringLiteral("--kind는 A, S, R, E, B 중 하나입니다: %1").arg(value));
      options.list_kind = value.at(0);
      kind_given = true;
      continue;
    }
    if (a == u"--wait") {
      bool number = false;
      options.wait_seconds = value.toInt(&number);
      // The number must parse, have at most five characters (up to 99999 seconds) and start with a
      // digit, so "300" passes while "+300" or "-1" fail.
      if (!number || value.size() > 5 || options.wait_seconds < 0 || !value.at(0).isDigit())
        return fail(QStringLiteral("--wait는 0 이상의 초입니다: %1").arg(value));
      continue;
    }
    // Only --from and --to are left at this point.
    const std::optional<QDate> date = ParseDate(value);
    if (!date) return fail(QStringLiteral("%1 날짜는 YYYYMMDD 형식입니다: %2").arg(a, value));
    (a == u"--from" ? options.from : options.to) = *date;
  }
  if (options.check_link) {
    // The link test must be the only argument after the program name, so repeating it also fails.
    if (arguments.size() != 2)
      return fail(QStringLiteral("--check-link에는 다른 옵션을 주지 않습니다."));
    return options;
  }
  // Equal flags mean neither or both were given; both are refused.
  if (send == receive) return fail(QStringLiteral("--send 또는 --receive 중 하나를 주십시오."));
  options.kind = send ? RunKind::Send : RunKind::Receive;
  // --wait is allowed with either kind; the list options only with a receive run.
  if (send && (kind_given || options.from.isValid() || options.to.isValid()))
    return fail(QStringLiteral("--kind, --from, --to는 --receive에만 씁니다."));
  // The check runs only when both dates are given; equal dates pass, giving a one-day list.
  if (options.from.isValid() && options.to.isValid() && options.from > options.to)
    return fail(QStringLiteral("--from이 --to보다 늦습니다."));
  return options;
}

QString UnattendedUsage() {
  // The exit codes described here are the integer values of RunStatus and must stay in step with
  // them.
  return QStringLiteral(
      "사용법: vanlink [--send | --receive [--kind A|S|R|E|B] [--from YYYYMMDD] [--to YYYYMMDD]]\n"
      "               [--wait SECONDS]\n"
      "       vanlink --check-link\n"
      "  인자 없이: 통신 화면을 엽니다.\n"
      "  --send     송신대기 파일을 모두 VOREL에 송신합니다 (화면 없이).\n"
      "  --receive  VOREL의 목록을 받아 수신대기 파일을 모두 수신하고 반영합니다 (화면 없이).\n"
      "  --kind     목록구분 (기본 E: 미수신), --from/--to 목록 기간 (기본: 송신하고 결과를\n"
      "             받지 못한 파일의 가장 이른 송신일(31일 이내)부터, 없으면 어제부터 오늘까지).\n"
      "  --wait     다른 작업이 이 지점을 잠그고 있으면 최대 이 초만큼 기다립니다 (기본 300).\n"
      "  --check-link  파일을 보내지 않고 연결을 시험합니다: 접속, 세션키 교환, 업무개시, 시각\n"
      "             비교, 연결 종료. 단계마다 한 줄을 표준 출력에 씁니다.\n"
      "  종료코드: 0 모두 완료, 1 거절되었거나 남은 파일 있음 (잠금을 기다리다 포기한 경우 포함),\n"
      "            2 접속 또는 업무개시 실패,\n"
      "            3 설정, 데이터베이스, 디스크 오류.\n"
      "\n"
      "Usage: vanlink [--send | --receive [--kind A|S|R|E|B] [--from YYYYMMDD] [--to YYYYMMDD]]\n"
      "               [--wait SECONDS]\n"
      "       vanlink --check-link\n"
      "  no arguments: opens the link window.\n"
      "  --send     sends every waiting transfer file to the VAN host, without a window.\n"
      "  --receive  lists the VAN host's files and fetches and books every one waiting.\n"
      "  --kind     list kind (default E: not yet fetched); --from/--to the list's dates\n"
      "             (default: from the oldest send date of a file sent and still without its\n"
      "             result, at most 31 days back, else from yesterday; to today).\n"
      "  --wait     while another exchange holds the station lock (a clerk's send, a prepare,\n"
      "             another run; also from another station folder on the same database), wait\n"
      "             for it up to this many seconds (default 300), then give up with status 1.\n"
      "  --check-link  tests the link without sending anything: connects, exchanges a session\n"
      "             key, opens the business day with the station's VAN code and password,\n"
      "             compares the host's time in its reply with this computer's clock (more than\n"
      "             5 minutes apart fails), and closes. Takes no station lock and books nothing.\n"
      "             Each step prints one line on standard output as it ends:\n"
      "               STEP RESULT HH:MM:SS MILLISECONDS TEXT\n"
      "             STEP is connect, key, opening, clock, close or help (what to tell the VAN's\n"
      "             help desk), RESULT is OK, FAIL or INFO; the first four fields never change\n"
      "             with the language, the text is Korean. Exit status as below (a clock too far\n"
      "             off is 3).\n"
      "  Progress goes to standard error, the traffic log to log/ as always.\n"
      "  Exit status: 0 all done, 1 something was refused or left waiting (named in the\n"
      "  summary), 2 could not connect or open the business day, 3 local fault (settings,\n"
      "  database, disk).\n");
}

}  // namespace vanlink::console
