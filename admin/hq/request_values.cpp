/*
 * Checks and reads a request's query parameters, turning each into a typed value or a Refusal that
 * carries status 400 and a Korean sentence for the page. CheckParams screens the whole list first
 * for size, key and value length, and duplicate keys. The readers then each look up one key
 * through Param and check its shape. Every reader returns a Checked variant, so a caller must test
 * for a Refusal before it uses the value.
 */
#include "hq/request_values.h"

#include "schema_name.h"

#include <QRegularExpression>
#include <QSet>

namespace hq {
namespace {

constexpr int kMostParams = 16;
constexpr int kLongestValue = 64;
constexpr int kLongestPassword = 256;

Refusal Bad(const QString& message) { return Refusal{400, message}; }

}  // namespace

std::optional<Refusal> CheckParams(const Params& params) {
  if (params.size() > kMostParams) return Bad(QStringLiteral("요청에 항목이 너무 많습니다."));
  QSet<QString> seen;
  for (const auto& [key, value] : params) {
    // Only the key password may have a value of up to 256 characters. Every key, password
    // included, is held to 64 characters, so a 100-character password passes but a 100-character
    // date does not.
    const int longest = key == u"password" ? kLongestPassword : kLongestValue;
    if (key.size() > kLongestValue || value.size() > longest)
      return Bad(QStringLiteral("%1 값이 너무 깁니다 (%2자까지).")
                     .arg(key.left(kLongestValue))
                     .arg(longest));
    // Param returns only the first match, so without this check a repeated key would have its
    // later values silently ignored.
    if (seen.contains(key)) return Bad(QStringLiteral("%1 항목이 두 번 있습니다.").arg(key));
    seen.insert(key);
  }
  return std::nullopt;
}

QString Param(const Params& params, const QString& key) {
  for (const auto& [k, v] : params)
    if (k == key) return v;
  // An absent key gives an empty string, which the readers below take to mean the parameter was
  // not given.
  return {};
}

Checked<QDate> DateParam(const Params& params, const QString& key, QDate fallback) {
  const QString text = Param(params, key);
  if (text.isEmpty()) return fallback;
  // The pattern bounds the year to 2000–2099 and fixes the exact YYYY-MM-DD shape. isValid then
  // rejects a date such as 2023-02-30, which the pattern alone accepts.
  static const QRegularExpression shape(QStringLiteral("^(20[0-9]{2})-[0-9]{2}-[0-9]{2}$"));
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (!shape.match(text).hasMatch() || !date.isValid())
    return Bad(QStringLiteral("날짜는 2000-01-01부터 2099-12-31 사이의 YYYY-MM-DD 형식이어야 "
                              "합니다: %1")
                   .arg(text));
  return date;
}

Checked<QString> StationParam(const Params& params) {
  const QString code = Param(params, QStringLiteral("code"));
  if (code.isEmpty()) return Bad(QStringLiteral("지점 코드(code)가 없습니다."));
  if (!station::IsStationSchemaName(code))
    return Bad(QStringLiteral("지점 코드가 아닙니다: %1").arg(code));
  return code;
}

Checked<FileKey> FileParam(const Params& params) {
  FileKey key;
  const Checked<QDate> date = DateParam(params, QStringLiteral("date"), QDate());
  if (const auto* refusal = std::get_if<Refusal>(&date)) return *refusal;
  // Passing an invalid QDate as the fallback makes an absent date come back invalid, which is how
  // a missing date is told apart from a malformed one.
  if (!std::get<QDate>(date).isValid()) return Bad(QStringLiteral("이체일자(date)가 없습니다."));
  // Kept as yyyyMMdd, the form in which chain tables' trade_dt is bound, so 2024-03-05 becomes
  // 20240305.
  key.trade_date = std::get<QDate>(date).toString(QStringLiteral("yyyyMMdd"));
  static const QRegularExpression institution(QStringLiteral("^[A-Za-z0-9]{7,8}$"));
  static const QRegularExpression trade(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
  key.institution_code = Param(params, QStringLiteral("institution"));
  key.trade_code = Param(params, QStringLiteral("trade"));
  if (!institution.match(key.institution_code).hasMatch())
    return Bad(QStringLiteral("기관코드는 영문자와 숫자 7~8자리여야 합니다: %1")
                   .arg(key.institution_code));
  if (!trade.match(key.trade_code).hasMatch())
    return Bad(
        QStringLiteral("업무구분은 영문자와 숫자 1~4자리여야 합니다: %1").arg(key.trade_code));
  return key;
}

Checked<Format> FormatParam(const Params& params) {
  const QString format = Param(params, QStringLiteral("format"));
  // No format means the page itself. Only the exact lower-case words csv and xlsx choose a
  // download.
  if (format.isEmpty()) return Format::Page;
  if (format == u"csv") return Format::Csv;
  if (format == u"xlsx") return Format::Xlsx;
  return Bad(QStringLiteral("내려받기 형식(format)은 csv 또는 xlsx 입니다: %1").arg(format));
}

}  // namespace hq
