/*
 * Accepts a short date format only when today's date, written with it, has a dash as its fifth
 * character. For example, "yyyy-MM-dd" passes and "M/d/yy" falls back.
 */
#include "date_format_check.h"

namespace shell {

bool DateFormatAccepted(const QString& shortDateFormat, const QDate& today) {
  const QString written = today.toString(shortDateFormat);
  return written.size() >= 5 && written.at(4) == u'-';
}

QString ShellShortDateFormat(const QLocale& locale) {
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  if (DateFormatAccepted(format, QDate::currentDate())) return format;
  return QStringLiteral("yyyy-MM-dd");
}

}  // namespace shell
