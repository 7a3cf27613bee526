#pragma once

#include <QByteArray>
#include <QList>

// Plays the bank: turns a stored transfer file into the result file the station imports, in the
// layout of the transfer file.
//
// The rule is fixed so tests can predict every record: an account record whose account field's
// last digit is 7 is refused with result code "07"; in the lettered layout an account whose last
// digit is 8 is accepted by the member bank (flag "Y"), every other account by the center (flag
// "X"). Numbered layout: result kind "0" and code "00" when accepted, kind "9" and code "07" when
// refused (positions 39-41). Lettered layout: flag "X"/"Y" and code "00", or "Z" and "07"
// (positions 68-70). Trailers get the counts and amounts of those records; every other
// character of every record stays as sent.
namespace vanhost {

enum class ResultLayout { Numbered, Lettered, Unknown };

struct ResultTotals {
  qint64 accepted_count = 0;  // numbered: accepted; lettered: accepted by the center
  qint64 accepted_amount = 0;
  qint64 member_count = 0;  // lettered only: accepted by the member bank
  qint64 member_amount = 0;
  qint64 refused_count = 0;
  qint64 refused_amount = 0;
  friend bool operator==(const ResultTotals&, const ResultTotals&) = default;
};

struct ResultFile {
  ResultLayout layout = ResultLayout::Unknown;
  QList<QByteArray> records;
  ResultTotals totals;
};

// Numbered when a record starts "33" (or, without trailer, "22"); lettered when one starts "E"
// (or "D"); unknown otherwise, and an unknown file comes back unchanged.
ResultLayout DetectLayout(const QList<QByteArray>& records);

// The trade code: positions 17-18 of the first record (numbered), 54-55 of the second
// (lettered); empty when the file is too short.
QByteArray TradeCode(const QList<QByteArray>& records, ResultLayout layout);

ResultFile MakeResultFile(const QList<QByteArray>& sendRecords);

// The number a field spells: leading blanks skipped, digits read up to the first other
// character; 0 when there are none.
qint64 FieldNumber(const QByteArray& field);

}  // namespace vanhost
