#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The rows of holyday and the date texts the holiday window shows.
namespace shell {

// Width of holyday.Content in CP949 bytes.
inline constexpr qsizetype kHolidayContentBytes = 30;

struct Holiday {
  QString HolyDate;  // yyyymmdd
  QString Content;
};

QString HolyDateText(const QDate& date);  // yyyymmdd

// "yyyy-mm-dd" cut from the positions of a stored "yyyymmdd".
QString ShownHolyDate(const QString& holyDate);

// The date a stored "yyyymmdd" names: year from characters 1 to 4, month 5 and 6, day 7 and 8.
QDate HolyDateToDate(const QString& holyDate);

// Every holiday in date order; nullopt with the database's error text when the list fails.
std::optional<QList<Holiday>> ListHolidays(const QSqlDatabase& db, QString* error = nullptr);

// Inserts the date or, when it is listed already, replaces its description. The description is
// cut to the column's width on a character boundary.
bool RegisterHoliday(const QSqlDatabase& db, const QString& holyDate, const QString& content,
                     QString* error = nullptr);

bool RemoveHoliday(const QSqlDatabase& db, const QString& holyDate, QString* error = nullptr);

}  // namespace shell
