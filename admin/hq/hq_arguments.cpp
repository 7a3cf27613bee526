#include "hq/hq_arguments.h"

#include <QFile>
#include <QHash>
#include <QUrl>

namespace hq {
namespace {

// key=value lines of section [hq]; '#' and ';' start a comment line.
std::optional<QHash<QString, QString>> ReadSettings(const QString& path, bool must_exist,
                                                    QString* error) {
  QHash<QString, QString> values;
  QFile file(path);
  if (!file.exists() && !must_exist) return values;
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("설정 파일을 읽을 수 없습니다: %1 (%2)").arg(path, file.errorString());
    return std::nullopt;
  }
  QString section;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (section == u"hq" && eq > 0)
      values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  return values;
}

HqUsageError Usage(const QString& text) { return HqUsageError{text}; }

}  // namespace

bool ParseListen(const QString& text, ListenOptions* listen) {
  const qsizetype colon = text.lastIndexOf(u':');
  if (colon <= 0) return false;
  QString host = text.left(colon);
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  bool ok = false;
  const int port = text.mid(colon + 1).toInt(&ok);
  if (!ok || port < 0 || port > 65535 || host.isEmpty() || host.contains(u'[')) return false;
  listen->host = host;
  listen->port = port;
  return true;
}

HqCommand ParseHqArguments(const QStringList& arguments) {
  QStringList words;
  QHash<QString, QString> options;
  static const QStringList kValued = {QStringLiteral("--settings"), QStringLiteral("--listen"),
                                      QStringLiteral("--cert"),     QStringLiteral("--key"),
                                      QStringLiteral("--database"), QStringLiteral("--users")};
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--help" || a == u"-h") return HqHelpRequest{};
    if (kValued.contains(a)) {
      if (i + 1 >= arguments.size())
        return Usage(QStringLiteral("%1 다음에 값이 없습니다.").arg(a));
      if (options.contains(a)) return Usage(QStringLiteral("%1 이(가) 두 번 있습니다.").arg(a));
      options.insert(a, arguments[++i]);
    } else if (a.startsWith(u'-')) {
      return Usage(QStringLiteral("모르는 옵션입니다: %1").arg(a));
    } else {
      words << a;
    }
  }
  const bool settings_given = options.contains(QStringLiteral("--settings"));
  QString error;
  const auto settings = ReadSettings(
      options.value(QStringLiteral("--settings"), QString::fromLatin1(kDefaultSettingsFile)),
      settings_given, &error);
  if (!settings) return Usage(error);
  const auto value = [&](const QString& option, const QString& key) {
    return options.contains(option) ? options.value(option) : settings->value(key);
  };
  const QString users = value(QStringLiteral("--users"), QStringLiteral("users")).isEmpty()
                            ? QString::fromLatin1(kDefaultUsersFile)
                            : value(QStringLiteral("--users"), QStringLiteral("users"));

  if (!words.isEmpty() && (words[0] == u"add-user" || words[0] == u"remove-user")) {
    if (words.size() != 2)
      return Usage(QStringLiteral("%1 에는 사용자 이름 하나를 줍니다.").arg(words[0]));
    for (const char* serving : {"--listen", "--cert", "--key", "--database"})
      if (options.contains(QString::fromLatin1(serving)))
        return Usage(QStringLiteral("%1 은(는) %2 에 쓰지 않습니다.")
                         .arg(QString::fromLatin1(serving), words[0]));
    if (words[0] == u"add-user") return AddUserCommand{words[1], users};
    return RemoveUserCommand{words[1], users};
  }
  if (!words.isEmpty()) return Usage(QStringLiteral("모르는 명령입니다: %1").arg(words[0]));

  ServeCommand serve;
  serve.users_file = users;
  const QString listen = value(QStringLiteral("--listen"), QStringLiteral("listen"));
  if (!listen.isEmpty() && !ParseListen(listen, &serve.listen))
    return Usage(QStringLiteral("--listen 은 주소:포트 형식이어야 합니다: %1").arg(listen));
  serve.listen.cert_file = value(QStringLiteral("--cert"), QStringLiteral("cert"));
  serve.listen.key_file = value(QStringLiteral("--key"), QStringLiteral("key"));
  if (serve.listen.cert_file.isEmpty() != serve.listen.key_file.isEmpty())
    return Usage(QStringLiteral("--cert와 --key는 함께 주어야 합니다."));
  if (options.contains(QStringLiteral("--database")) &&
      !QUrl(options.value(QStringLiteral("--database"))).password().isEmpty())
    return Usage(
        QStringLiteral("명령줄의 데이터베이스 주소에는 비밀번호를 넣지 않습니다: 설정 "
                       "파일의 database= 에 두거나 PostgreSQL의 암호 파일(.pgpass)을 "
                       "쓰십시오."));
  serve.database_url = value(QStringLiteral("--database"), QStringLiteral("database"));
  if (serve.database_url.isEmpty())
    return Usage(
        QStringLiteral("데이터베이스 주소가 없습니다: 설정 파일의 database= 나 "
                       "--database 로 주십시오."));
  return serve;
}

QString HqHelpText() {
  return QStringLiteral(
      "kelmar-hq: the head office's read-only web page over a chain's central database.\n"
      "\n"
      "Usage:\n"
      "  kelmar-hq [--settings FILE] [--listen ADDRESS:PORT] [--cert FILE --key FILE]\n"
      "            [--database URL] [--users FILE]\n"
      "      Serves the pages (the chain today, a station's files, files in doubt, CSV and\n"
      "      .xlsx exports) until stopped. Listens on 127.0.0.1:8080 unless told otherwise;\n"
      "      with --cert and --key (PEM files) it speaks HTTPS only.\n"
      "  kelmar-hq add-user NAME [--users FILE] [--settings FILE]\n"
      "      Adds a head-office user or gives an existing one a new password, read from\n"
      "      standard input (asked twice, without echo, on a terminal); at least 8 characters.\n"
      "  kelmar-hq remove-user NAME [--users FILE] [--settings FILE]\n"
      "\n"
      "Settings (section [hq] of FILE, default /etc/kelmarfb/hq.ini; options win):\n"
      "  database=postgresql://kelmar_hq:PASSWORD@HOST:5432/DB?sslmode=verify-full&sslrootcert=CA\n"
      "      the head office's read-only role; keep the file readable by the service only.\n"
      "      --database takes an address without a password (the password then comes from\n"
      "      PostgreSQL's password file).\n"
      "  users=FILE   the user list, default /etc/kelmarfb/hq-users (salted PBKDF2 hashes)\n"
      "  listen=ADDRESS:PORT   cert=FILE   key=FILE\n"
      "\n"
      "Exit status: 0 done, 1 the server could not start or the user list could not be\n"
      "changed, 2 usage error.\n");
}

}  // namespace hq
