#include "database_url.h"

#include "database.h"
#include "schema_name.h"

#include <QUrl>
#include <QUrlQuery>

namespace admin {
namespace {

// A value goes on one line of the file as it stands: a line break would start another key, and
// the reader drops blanks around a value.
bool FitsOnOneLine(const QString& value) {
  return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0)) &&
         value == value.trimmed();
}

}  // namespace

std::optional<station::DatabaseAlias> DatabaseAliasFromUrl(const QString& url, QString* error) {
  const auto fail = [&](const QString& why) -> std::optional<station::DatabaseAlias> {
    *error = why;
    return std::nullopt;
  };
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || (parsed.scheme() != u"postgresql" && parsed.scheme() != u"postgres"))
    return fail(QStringLiteral("데이터베이스 주소는 postgresql://사용자:암호@호스트:포트/DB이름 "
                               "형식이어야 합니다: %1")
                    .arg(parsed.toDisplayString(QUrl::RemovePassword)));
  station::DatabaseAlias alias;
  alias.driver = QStringLiteral("QPSQL");
  alias.host = parsed.host();
  alias.port = parsed.port(5432);
  alias.user = parsed.userName();
  alias.password = parsed.password();
  alias.database = parsed.path().mid(1);
  if (alias.host.isEmpty() || alias.database.isEmpty() || alias.database.contains(u'/'))
    return fail(QStringLiteral("데이터베이스 주소에 호스트와 DB이름이 있어야 합니다."));

  const QUrlQuery query(parsed);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    // A chain's stations share one database, each in a schema of its own.
    if (key == u"schema") {
      if (!station::IsStationSchemaName(value))
        return fail(QStringLiteral("스키마 이름 %1 은 영문 소문자로 시작하는 소문자, 숫자, _ "
                                   "이름이어야 합니다.")
                        .arg(value));
      alias.schema = value;
      continue;
    }
    bool known = false;
    for (const char* option : station::kPostgresOptionKeys)
      known = known || key == QLatin1String(option);
    if (!known)
      return fail(QStringLiteral("데이터베이스 주소의 %1 옵션은 쓸 수 없습니다.").arg(key));
    alias.options.append({key, value});
  }
  QString why;
  if (!station::PostgresConnectOptions(alias, &why)) return fail(why);
  return alias;
}

std::optional<QByteArray> DatabaseIniFromUrl(const QString& url, QString* error) {
  const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
    *error = why;
    return std::nullopt;
  };
  const std::optional<station::DatabaseAlias> parsed = DatabaseAliasFromUrl(url, error);
  if (!parsed) return std::nullopt;
  const station::DatabaseAlias& alias = *parsed;
  QList<std::pair<QString, QString>> lines{{QStringLiteral("driver"), alias.driver},
                                           {QStringLiteral("database"), alias.database},
                                           {QStringLiteral("host"), alias.host},
                                           {QStringLiteral("port"), QString::number(alias.port)}};
  if (!alias.user.isEmpty()) lines.append({QStringLiteral("user"), alias.user});
  if (!alias.password.isEmpty()) lines.append({QStringLiteral("password"), alias.password});
  lines.append(alias.options);
  if (!alias.schema.isEmpty()) lines.append({QStringLiteral("schema"), alias.schema});
  QByteArray ini = "[kelmarfb]\r\n";
  for (const auto& [key, value] : lines) {
    if (!FitsOnOneLine(value))
      return fail(
          QStringLiteral("데이터베이스 주소의 %1 값에 줄바꿈이나 앞뒤 공백이 있습니다.").arg(key));
    ini += key.toUtf8() + '=' + value.toUtf8() + "\r\n";
  }
  return ini;
}

}  // namespace admin
