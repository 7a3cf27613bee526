#include "tool_arguments.h"

#include <QMap>
#include <optional>

namespace admin {
namespace {

const QStringList kInitValueOptions{
    QStringLiteral("--van-code"),       QStringLiteral("--van-password"),
    QStringLiteral("--bank-code"),      QStringLiteral("--firm-kind"),
    QStringLiteral("--host"),           QStringLiteral("--port"),
    QStringLiteral("--login-password"), QStringLiteral("--database"),
    QStringLiteral("--group")};
const QStringList kRequired{QStringLiteral("--van-code"),  QStringLiteral("--van-password"),
                            QStringLiteral("--bank-code"), QStringLiteral("--firm-kind"),
                            QStringLiteral("--host"),      QStringLiteral("--port")};
// Values that may come from standard input, in the order they are read.
const QStringList kSecretOptions{QStringLiteral("--van-password"),
                                 QStringLiteral("--login-password"), QStringLiteral("--database")};

UsageError usage(const QString& why) {
  return UsageError{why + QStringLiteral("\n'kelmar-station --help' 로 사용법을 보십시오.")};
}

struct Parsed {
  QStringList positional;
  QMap<QString, QString> values;
  QStringList flags;
};

std::variant<Parsed, UsageError> split(const QStringList& arguments,
                                       const QStringList& valueOptions,
                                       const QStringList& flagOptions = {}) {
  Parsed parsed;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString argument = arguments[i];
    if (!argument.startsWith(QStringLiteral("--"))) {
      parsed.positional << argument;
      continue;
    }
    if (flagOptions.contains(argument)) {
      parsed.flags << argument;
      continue;
    }
    QString value;
    bool hasValue = false;
    if (const qsizetype eq = argument.indexOf(u'='); eq > 0) {
      value = argument.mid(eq + 1);
      argument.truncate(eq);
      hasValue = true;
    }
    if (!valueOptions.contains(argument))
      return usage(QStringLiteral("알 수 없는 옵션입니다: %1").arg(argument));
    if (parsed.values.contains(argument))
      return usage(QStringLiteral("%1 옵션이 두 번 있습니다.").arg(argument));
    if (!hasValue) {
      if (i + 1 >= arguments.size())
        return usage(QStringLiteral("%1 옵션의 값이 없습니다.").arg(argument));
      value = arguments[++i];
    }
    parsed.values.insert(argument, value);
  }
  return parsed;
}

std::optional<int> count(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

ToolCommand ParseArchiveCommand(const QString& command, const QStringList& rest) {
  const bool backup = command == u"backup";
  auto parsed = backup
                    ? split(rest, {QStringLiteral("--keep"), QStringLiteral("--wait")})
                    : split(rest, {}, {QStringLiteral("--other-station"), QStringLiteral("--yes")});
  if (auto* error = std::get_if<UsageError>(&parsed)) return *error;
  const Parsed& p = std::get<Parsed>(parsed);
  if (p.positional.size() != 2) return usage(QStringLiteral("지점 폴더와 보관 파일을 주십시오."));
  if (!backup)
    return RestoreCommand{p.positional[0], p.positional[1],
                          p.flags.contains(QStringLiteral("--other-station")),
                          p.flags.contains(QStringLiteral("--yes"))};
  BackupCommand b{p.positional[0], p.positional[1]};
  for (const auto& [option, field] :
       {std::pair{"--keep", &b.keep}, std::pair{"--wait", &b.wait_seconds}}) {
    const QString name = QString::fromLatin1(option);
    if (!p.values.contains(name)) continue;
    const auto value = count(p.values.value(name));
    if (!value) return usage(QStringLiteral("%1 값은 0 이상의 숫자입니다.").arg(name));
    *field = *value;
  }
  return b;
}

}  // namespace

ToolCommand ParseToolArguments(const QStringList& arguments, QTextStream& input) {
  if (arguments.isEmpty())
    return usage(QStringLiteral("명령(init, check, backup 또는 restore)이 없습니다."));
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")) ||
      arguments[0] == u"help")
    return HelpRequest{};
  const QString command = arguments[0];
  const QStringList rest = arguments.mid(1);

  if (command == u"check") {
    auto parsed = split(rest, {QStringLiteral("--group")}, {QStringLiteral("--offline")});
    if (auto* error = std::get_if<UsageError>(&parsed)) return *error;
    const Parsed& p = std::get<Parsed>(parsed);
    if (p.positional.size() != 1) return usage(QStringLiteral("지점 폴더 하나를 주십시오."));
    return CheckCommand{p.positional[0],
                        p.values.value(QStringLiteral("--group"), QStringLiteral("kelmarfb")),
                        p.flags.contains(QStringLiteral("--offline"))};
  }
  if (command == u"backup" || command == u"restore") return ParseArchiveCommand(command, rest);
  if (command != u"init") return usage(QStringLiteral("알 수 없는 명령입니다: %1").arg(command));

  auto parsed = split(rest, kInitValueOptions,
                      {QStringLiteral("--overwrite"), QStringLiteral("--keep-factory-password")});
  if (auto* error = std::get_if<UsageError>(&parsed)) return *error;
  Parsed& p = std::get<Parsed>(parsed);
  if (p.positional.size() != 1) return usage(QStringLiteral("지점 폴더 하나를 주십시오."));
  for (const QString& option : kRequired)
    if (!p.values.contains(option))
      return usage(QStringLiteral("%1 옵션이 필요합니다.").arg(option));
  for (const QString& option : kSecretOptions) {
    if (p.values.value(option) != u"-") continue;
    const QString line = input.readLine();
    if (line.isNull())
      return usage(QStringLiteral("%1 값을 표준 입력에서 읽을 수 없습니다.").arg(option));
    p.values[option] = line;
  }
  if (p.flags.contains(QStringLiteral("--keep-factory-password")) &&
      p.values.contains(QStringLiteral("--login-password")))
    return usage(
        QStringLiteral("--login-password와 --keep-factory-password는 함께 줄 수 없습니다."));
  bool numeric = false;
  const int port = p.values.value(QStringLiteral("--port")).toInt(&numeric);
  if (!numeric) return usage(QStringLiteral("--port 값은 숫자입니다."));

  InitCommand init;
  StationSetup& s = init.setup;
  s.folder = p.positional[0];
  s.van_code = p.values.value(QStringLiteral("--van-code"));
  s.van_password = p.values.value(QStringLiteral("--van-password"));
  s.bank_code = p.values.value(QStringLiteral("--bank-code"));
  s.firm_kind = p.values.value(QStringLiteral("--firm-kind"));
  s.host = p.values.value(QStringLiteral("--host"));
  s.port = port;
  if (p.values.contains(QStringLiteral("--login-password")))
    s.login_password = p.values.value(QStringLiteral("--login-password"));
  s.database_url = p.values.value(QStringLiteral("--database"));
  if (p.values.contains(QStringLiteral("--group")))
    s.group = p.values.value(QStringLiteral("--group"));
  s.overwrite = p.flags.contains(QStringLiteral("--overwrite"));
  init.keep_factory_password = p.flags.contains(QStringLiteral("--keep-factory-password"));
  return init;
}

QString ToolHelpText() {
  return QStringLiteral(
      "kelmar-station: 지점 폴더를 만들고 점검하는 관리자 도구\n"
      "\n"
      "사용법:\n"
      "  kelmar-station init 지점폴더 --van-code 코드 --van-password 암호 --bank-code 코드\n"
      "                 --firm-kind 0|1 --host 호스트 --port 포트\n"
      "                 [--login-password 암호 | --keep-factory-password]\n"
      "                 [--database 주소] [--group 그룹] [--overwrite]\n"
      "  kelmar-station check 지점폴더 [--group 그룹] [--offline]\n"
      "  kelmar-station backup 지점폴더 보관파일|폴더/ [--keep 개수] [--wait 초]\n"
      "  kelmar-station restore 지점폴더 보관파일 [--other-station] [--yes]\n"
      "\n"
      "init   새 지점 폴더를 만듭니다: send, recv, temp, log 폴더, CP949로 쓴 config.ini와\n"
      "       com_cfg.ini, 해시로 저장한 로그인 암호, 모든 테이블이 있는 데이터베이스.\n"
      "       데이터베이스는 기본이 SQLite(db/kelmarfb.db)이고, --database에\n"
      "       postgresql://사용자:암호@호스트:포트/DB이름?sslmode=verify-full&sslrootcert=CA파일\n"
      "       을 주면 database.ini를 쓰고 그 서버에 테이블을 만듭니다. 한 DB를 여러 지점이\n"
      "       함께 쓰는 체인은 주소에 &schema=지점스키마 를 더해 지점마다 스키마를 나눕니다.\n"
      "       폴더는 2770, 파일은 0660이며 그룹(기본 kelmarfb)이 있으면 그 그룹에 줍니다.\n"
      "       이미 지점이 있는 폴더는 --overwrite 없이는 건드리지 않습니다(자료는 늘 남습니다).\n"
      "       암호나 주소를 - 로 주면 표준 입력에서 한 줄씩 읽습니다\n"
      "       (--van-password, --login-password, --database 순서).\n"
      "       --host는 호스트 이름이나 IP 주소만 받습니다(포트는 --port).\n"
      "       --login-password가 없으면 터미널에서 두 번 묻고, 터미널이 없으면 거절합니다.\n"
      "       공장 출고 암호를 그대로 두려면 --keep-factory-password를 주십시오.\n"
      "       새 지점의 trade 테이블에는 다섯 거래코드와 이름을 넣습니다.\n"
      "check  지점 폴더를 점검하고 항목마다 OK 또는 할 일을 한 줄로 알립니다: 설정 파일(CP949,\n"
      "       모든 키), 데이터베이스와 테이블, 암호 라이브러리 옆의 VAN 호스트 공개키, VAN 호스트\n"
      "       연결, 폴더와 파일 권한, 디스크 공간. 모두 OK일 때만 종료 상태가 0입니다.\n"
      "       VAN 연결은 파일을 보내지 않고 시험합니다(vanlink --check-link): 접속, 세션키 교환,\n"
      "       지점코드와 VAN 암호로 업무개시, VAN 호스트와 이 컴퓨터의 시각 비교, 연결 종료.\n"
      "       단계마다 시각과 결과를 알리고, 실패하면 무엇이 틀렸는지와 VAN 고객센터에 알릴\n"
      "       내용을 알립니다. --offline 이면 VAN 연결을 시험하지 않습니다.\n"
      "backup 지점을 보관 파일(tar.gz) 하나로 백업합니다: 데이터베이스(프로그램이 일하는 중에도\n"
      "       한 시점의 온전한 사본), 설정 파일, send, recv, log, temp. SHA256SUMS에 파일마다\n"
      "       체크섬을 적고, 쓴 뒤 다시 읽어 확인합니다. 폴더를 주면 그 안에\n"
      "       kelmarfb-VOREL코드-날짜-시각.tar.gz 를 만들고, --keep N 이면 최근 N개만 남깁니다.\n"
      "       다른 작업(송신, 수신 등)이 진행 중이면 --wait 초만큼 기다립니다(기본 0).\n"
      "       중앙 PostgreSQL의 데이터베이스는 본사가 백업하므로 설정과 파일만 넣습니다.\n"
      "restore 보관 파일로 지점을 되돌립니다. 체크섬이 맞지 않거나 다른 지점(VOREL 코드)의\n"
      "       백업이면 거절합니다(--other-station 이면 받습니다). 지점의 작업이 진행 중이거나\n"
      "       데이터베이스를 연 프로그램이 있으면 거절합니다. 묻고 나서(--yes 이면 묻지 않음)\n"
      "       지금의 상태를 restore-aside-날짜-시각 폴더로 옮겨 둔 뒤 복원합니다.\n"
      "\n"
      "종료 상태: 0 성공, 1 실패 또는 점검 오류, 2 잘못된 사용법\n"
      "\n"
      "kelmar-station: the administrator's tool that lays out and checks a station folder\n"
      "\n"
      "Usage:\n"
      "  kelmar-station init STATION_FOLDER --van-code CODE --van-password PASSWORD\n"
      "                 --bank-code CODE --firm-kind 0|1 --host HOST --port PORT\n"
      "                 [--login-password PASSWORD | --keep-factory-password]\n"
      "                 [--database URL] [--group NAME] [--overwrite]\n"
      "  kelmar-station check STATION_FOLDER [--group NAME] [--offline]\n"
      "  kelmar-station backup STATION_FOLDER ARCHIVE|FOLDER/ [--keep N] [--wait SECONDS]\n"
      "  kelmar-station restore STATION_FOLDER ARCHIVE [--other-station] [--yes]\n"
      "\n"
      "init   lays out a new station: the send, recv, temp and log folders, config.ini and\n"
      "       com_cfg.ini in CP949, the login password stored hashed, and the database with\n"
      "       every table. The database is SQLite (db/kelmarfb.db) unless --database gives\n"
      "       postgresql://USER:PASSWORD@HOST:PORT/DATABASE?sslmode=verify-full&sslrootcert=CA\n"
      "       which writes database.ini and creates the tables on that server. On a chain's\n"
      "       shared database add &schema=NAME to give each station a schema of its own.\n"
      "       Folders get 2770, files 0660, and the group (kelmarfb unless --group) when the\n"
      "       system has it. An existing station is left alone unless --overwrite is given\n"
      "       (its database rows are always kept).\n"
      "       A password or URL given as - is read from standard input, one line each, in the\n"
      "       order --van-password, --login-password, --database.\n"
      "       --host takes a host name or an IP address only (the port goes to --port).\n"
      "       Without --login-password the password is asked twice on the terminal, and init\n"
      "       refuses when there is none; --keep-factory-password keeps the factory password.\n"
      "       A new station's trade table gets the five trade codes and their names.\n"
      "check  checks a station folder and prints a line for each item, OK or what to do:\n"
      "       settings (CP949, every key), the database and its tables, the VAN host's public\n"
      "       key beside the cipher library, the VAN host's address, folder and file modes,\n"
      "       free disk space. The exit status is 0 only when every line is OK.\n"
      "       The link is proven without sending anything (vanlink --check-link of the program\n"
      "       folder): connect, session key, business opening with the station's VAN code and\n"
      "       password, the host's time against this computer's, close; each step with its time\n"
      "       and result, a failure named (host unreachable, key refused, opening refused with\n"
      "       the host's code, clock too far off) with what to tell the VAN's help desk.\n"
      "       --offline skips the link test.\n"
      "backup writes the station into one archive (tar.gz): the database (one consistent\n"
      "       snapshot, also while the programs work), the settings files, send, recv, log and\n"
      "       temp, with SHA256SUMS listing every file; the archive is read back and checked.\n"
      "       Given a folder, the archive is kelmarfb-VANCODE-DATE-TIME.tar.gz in it and\n"
      "       --keep N leaves only the newest N there. An exchange under way (send, receive, ...)\n"
      "       is waited for up to --wait seconds (default 0). A chain's central PostgreSQL\n"
      "       database is backed up by the head office: only settings and files go in.\n"
      "restore puts the station back from an archive. It refuses an archive whose checksums\n"
      "       fail or that comes from another station (VAN code) unless --other-station, and a\n"
      "       station with an exchange under way or a program holding its database open. After a\n"
      "       question (none with --yes) the station as it is moves into\n"
      "       restore-aside-DATE-TIME first.\n"
      "\n"
      "Exit status: 0 success, 1 failure or a fault found, 2 wrong usage\n");
}

}  // namespace admin
