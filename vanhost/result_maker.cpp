/*
 * Makes the bank's result file from a transfer file. The layout is detected from record marks.
 * Each account record is decided by the last digit of its account field, counted into the totals
 * and stamped with its result code, and then trailer records receive the totals. Both makers pass
 * over the records twice, because a trailer needs the totals of every account record. A file of
 * unknown layout is copied unchanged, with zero totals.
 */
#include "result_maker.h"

#include "message_fields.h"

namespace vanhost {
namespace {

enum class Outcome { Center, Member, Refused };

// Scans from the end for the last digit, skipping any other character; an account with no digit
// gives '\0' and is accepted by the center.
char LastDigit(const QByteArray& account) {
  for (qsizetype i = account.size() - 1; i >= 0; --i) {
    if (account[i] >= '0' && account[i] <= '9') return account[i];
  }
  return '\0';
}

// A value too large for its field keeps its lowest digits.
QByteArray Digits(qint64 value, qsizetype width) {
  // With 1234567 at width 6, zero-filling leaves the text at 7 characters and right(6) gives
  // "234567".
  return QByteArray::number(value).rightJustified(width, '0').right(width);
}

void Put(QByteArray& record, qsizetype pos, const QByteArray& text) {
  // A record shorter than the write position is blank-padded first; a 2-character record given
  // "907" at 39 becomes 42 characters ending in the code.
  if (record.size() < pos + text.size()) record = record.leftJustified(pos + text.size(), ' ');
  record.replace(pos, text.size(), text);
}

Outcome Decide(const QByteArray& account, bool memberBankExists) {
  const char digit = LastDigit(account);
  if (digit == '7') return Outcome::Refused;
  // Only the lettered maker passes true, so numbered records whose account ends in 8 go to the
  // center.
  if (digit == '8' && memberBankExists) return Outcome::Member;
  return Outcome::Center;
}

void Count(ResultTotals& totals, Outcome outcome, qint64 amount) {
  switch (outcome) {
    case Outcome::Center:
      ++totals.accepted_count;
      totals.accepted_amount += amount;
      break;
    case Outcome::Member:
      ++totals.member_count;
      totals.member_amount += amount;
      break;
    case Outcome::Refused:
      ++totals.refused_count;
      totals.refused_amount += amount;
      break;
  }
}

void MakeNumbered(ResultFile& result) {
  for (QByteArray& r : result.records) {
    if (!r.startsWith("22")) continue;
    // Numbered account records: account at 11-26, amount at 27-38, result kind and code written at
    // 39-41.
    const Outcome outcome = Decide(FieldAt(r, 11, 16), false);
    Count(result.totals, outcome, FieldNumber(FieldAt(r, 27, 12)));
    Put(r, 39, outcome == Outcome::Refused ? QByteArrayLiteral("907") : QByteArrayLiteral("000"));
  }
  for (QByteArray& r : result.records) {
    if (!r.startsWith("33")) continue;
    const ResultTotals& t = result.totals;
    // Trailer totals from position 20: accepted count (6), accepted amount (12), refused count (6)
    // and refused amount (12); member totals stay zero in this layout.
    Put(r, 20,
        Digits(t.accepted_count, 6) + Digits(t.accepted_amount, 12) + Digits(t.refused_count, 6) +
            Digits(t.refused_amount, 12));
  }
}

void MakeLettered(ResultFile& result) {
  for (QByteArray& r : result.records) {
    if (!r.startsWith('D')) continue;
    // Lettered account records: account at 13-27, amount at 34-43, flag and code written at 68-70.
    const Outcome outcome = Decide(FieldAt(r, 13, 15), true);
    Count(result.totals, outcome, FieldNumber(FieldAt(r, 34, 10)));
    const char* flag = outcome == Outcome::Refused  ? "Z07"
                       : outcome == Outcome::Member ? "Y00"
                                                    : "X00";
    Put(r, 68, QByteArray(flag));
  }
  for (QByteArray& r : result.records) {
    if (!r.startsWith('E')) continue;
    const ResultTotals& t = result.totals;
    // Center count and amount, member count and amount, then refused count in 5 digits and refused
    // amount in 10, 51 characters in all.
    Put(r, 27,
        Digits(t.accepted_count, 6) + Digits(t.accepted_amount, 12) + Digits(t.member_count, 6) +
            Digits(t.member_amount, 12) + Digits(t.refused_count, 5) +
            Digits(t.refused_amount, 10));
  }
}

bool AnyStartsWith(const QList<QByteArray>& records, QByteArrayView mark) {
  for (const QByteArray& r : records) {
    if (r.startsWith(mark)) return true;
  }
  return false;
}

}  // namespace

qint64 FieldNumber(const QByteArray& field) {
  qsizetype i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  qint64 value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = value * 10 + (field[i] - '0');
  return value;
}

ResultLayout DetectLayout(const QList<QByteArray>& records) {
  // Trailer marks are checked before account marks, so a "33" record decides the layout even when
  // "D" records are also present.
  if (AnyStartsWith(records, "33")) return ResultLayout::Numbered;
  if (AnyStartsWith(records, "E")) return ResultLayout::Lettered;
  if (AnyStartsWith(records, "22")) return ResultLayout::Numbered;
  if (AnyStartsWith(records, "D")) return ResultLayout::Lettered;
  return ResultLayout::Unknown;
}

QByteArray TradeCode(const QList<QByteArray>& records, ResultLayout layout) {
  // Numbered files carry the code in their first record and lettered files in their second.
  if (layout == ResultLayout::Numbered && !records.isEmpty()) return FieldAt(records[0], 17, 2);
  if (layout == ResultLayout::Lettered && records.size() > 1) return FieldAt(records[1], 54, 2);
  return {};
}

ResultFile MakeResultFile(const QList<QByteArray>& sendRecords) {
  ResultFile result;
  result.layout = DetectLayout(sendRecords);
  result.records = sendRecords;
  if (result.layout == ResultLayout::Numbered) MakeNumbered(result);
  if (result.layout == ResultLayout::Lettered) MakeLettered(result);
  return result;
}

}  // namespace vanhost
