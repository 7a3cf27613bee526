/*
 * Reads and writes the holyday rows, which are keyed by an eight-character date text, and converts
 * between QDate and that text. ListHolidays returns every row sorted by date. RegisterHoliday
 * looks the date up first and then either inserts a row or updates its description. RemoveHoliday
 * deletes by date. Every call returns a failure flag (or nullopt) and copies the database's error
 * text into the optional out-parameter.
 */
#include "holiday_table.h"

#include "cp949.h"
#include "tables.h"

namespace shell {
namespace {

const QString kHolyDate = QStringLiteral("HolyDate");
const QString kContent = QStringLiteral("Content");

// Returns true on failure so callers can write !failed(...). The error text is copied only when
// the step failed and a destination was given.
bool failed(const station::SqlResult& result, QString* error) {
  if (!result.ok && error) *error = result.error;
  return !result.ok;
}

}  // namespace

QString HolyDateText(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }

QString ShownHolyDate(const QString& holyDate) {
  // The cuts are purely positional and the text is never checked. A text shorter than eight
  // characters yields shorter pieces around the dashes, because mid stops at the end of the
  // string.
  return holyDate.mid(0, 4) + u'-' + holyDate.mid(4, 2) + u'-' + holyDate.mid(6, 2);
}

QDate HolyDateToDate(const QString& holyDate) {
  // A part that is missing or not numeric becomes 0 through toInt, which produces an invalid QDate
  // rather than an error.
  return QDate(holyDate.mid(0, 4).toInt(), holyDate.mid(4, 2).toInt(), holyDate.mid(6, 2).toInt());
}

std::optional<QList<Holiday>> ListHolidays(const QSqlDatabase& db, QString* error) {
  // The empty condition list selects every row, and the rows are ordered by HolyDate.
  auto query = station::SelectWhere(db, station::Table::holyday, {kHolyDate, kContent}, {},
                                    kHolyDate, error);
  if (!query) return std::nullopt;
  QList<Holiday> holidays;
  while (query->next()) holidays.append({query->value(0).toString(), query->value(1).toString()});
  return holidays;
}

bool RegisterHoliday(const QSqlDatabase& db, const QString& holyDate, const QString& content,
                     QString* error) {
  // The description is cut before the lookup, so the insert path and the update path store the
  // same text.
  const QString stored = station::cp949::TruncateToBytes(content, kHolidayContentBytes);
  auto listed = station::SelectWhere(db, station::Table::holyday, {kHolyDate},
                                     {{kHolyDate, holyDate}}, {}, error);
  if (!listed) return false;
  const bool exists = listed->next();
  // The select is finished before the write so the connection has no open result set while it
  // changes the table.
  listed->finish();
  if (!exists)
    return !failed(station::InsertByColumn(db, station::Table::holyday,
                                           {{kHolyDate, holyDate}, {kContent, stored}}),
                   error);
  return !failed(station::UpdateWhere(db, station::Table::holyday, {{kContent, stored}},
                                      {{kHolyDate, holyDate}}),
                 error);
}

bool RemoveHoliday(const QSqlDatabase& db, const QString& holyDate, QString* error) {
  return !failed(station::DeleteWhere(db, station::Table::holyday, {{kHolyDate, holyDate}}), error);
}

}  // namespace shell
