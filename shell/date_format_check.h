#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The shell writes every date year first with dashes, and refuses to start when the short date
// format it would write them with does not look like that.
namespace shell {

// The fifth character of today's date written with the format must be "-".
bool DateFormatAccepted(const QString& shortDateFormat, const QDate& today);

// The short date format of the shell's date displays, taken from the locale. No Linux desktop lets
// a clerk set a short date format of his own the way the branch PCs did, so a locale whose short
// format fails the test above (en_US "M/d/yy", ko_KR "yy. M. d.") is mapped to "yyyy-MM-dd"; a
// format that passes is kept as it is.
QString ShellShortDateFormat(const QLocale& locale = QLocale());

}  // namespace shell
