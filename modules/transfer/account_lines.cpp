/*
 * Checks the account and amount texts of input lines and turns the good ones into transfer
 * records. CheckAccountLines walks the lines in order: it skips blank lines, checks the account,
 * looks it up among the accounts already seen, then checks the amount, and each line keeps only
 * its first fault. The total sums only the good lines, and faults of the file as a whole are
 * judged after the loop. FaultField, FaultText and DescribeFault turn a fault into its Korean
 * message.
 */
#include "transfer/account_lines.h"

#include <QHash>

namespace transfer {
namespace {

// Empty text does not count as digits, so a cell with nothing left in it fails here.
bool AllAsciiDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString Without(QString text, QChar c) { return text.remove(c); }

// "123-456-789" becomes "123456789", which has 9 digits and is taken when 6 ≤ 9 ≤
// AccountWidth(layout).
LineFault CheckAccount(const QString& raw, station::TransferLayout layout, QByteArray* account) {
  const QString text = Without(raw.trimmed(), u'-');
  if (text.isEmpty()) return LineFault::AccountMissing;
  if (!AllAsciiDigits(text)) return LineFault::AccountNotDigits;
  if (text.size() < kMinAccountDigits || text.size() > station::AccountWidth(layout))
    return LineFault::AccountLength;
  *account = text.toLatin1();
  return LineFault::None;
}

// Digits, grouped by thousands or not at all ("1,234,567"), an optional ".0" or ".00" and an
// optional "원" at the end.
LineFault AmountDigits(QString text, QString* digits) {
  text = text.trimmed();
  // "1,234원" becomes "1,234" before the digits are checked.
  if (text.endsWith(u'원')) text = text.chopped(1).trimmed();
  // A negative value that would otherwise parse is reported as not positive, and anything else as
  // not a number: "-500" gives AmountNotPositive and "-abc" gives AmountNotNumber.
  if (text.startsWith(u'-')) {
    QString rest;
    return AmountDigits(text.mid(1), &rest) == LineFault::None ? LineFault::AmountNotPositive
                                                               : LineFault::AmountNotNumber;
  }
  // "1000.00" keeps "1000"; "1000.5" is AmountFraction; "1000.123" or "1000.x" is AmountNotNumber.
  if (const qsizetype point = text.indexOf(u'.'); point >= 0) {
    const QString fraction = text.mid(point + 1);
    text.truncate(point);
    if (!AllAsciiDigits(fraction) || fraction.size() > 2) return LineFault::AmountNotNumber;
    if (fraction.count(u'0') != fraction.size()) return LineFault::AmountFraction;
  }
  const QStringList groups = text.split(u',');
  for (const QString& g : groups)
    if (!AllAsciiDigits(g)) return LineFault::AmountNotNumber;
  // Grouping is checked only when there is a comma. "1,234,567" passes, "12,34" fails because a
  // later group is not 3 digits, and "1234,567" fails because the first group is over 3.
  for (qsizetype i = 0; i < groups.size() && groups.size() > 1; ++i)
    if (groups[i].size() > 3 || (i > 0 && groups[i].size() != 3)) return LineFault::AmountGrouping;
  *digits = groups.join(QString());
  return LineFault::None;
}

LineFault CheckAmount(const QString& raw, station::TransferLayout layout, qint64* amount) {
  if (raw.trimmed().isEmpty()) return LineFault::AmountMissing;
  QString text;
  if (const LineFault fault = AmountDigits(raw, &text); fault != LineFault::None) return fault;
  qsizetype first = 0;
  while (first < text.size() - 1 && text[first] == u'0') ++first;
  // Anything over 13 digits is refused before toLongLong, so the conversion cannot overflow.
  if (text.size() - first > 13) return LineFault::AmountTooLarge;
  const qint64 value = text.mid(first).toLongLong();
  // "0" or "0.00" gives 0 here.
  if (value <= 0) return LineFault::AmountNotPositive;
  if (value > station::MaxAmount(layout)) return LineFault::AmountTooLarge;
  *amount = value;
  return LineFault::None;
}

}  // namespace

// Only lines without a fault become records, in input order.
QList<station::TransferRecord> CheckedAccounts::records() const {
  QList<station::TransferRecord> out;
  out.reserve(lines.size());
  for (const CheckedLine& l : lines)
    if (l.fault == LineFault::None) out.append(l.record);
  return out;
}

QString FaultField(LineFault fault) {
  switch (fault) {
    case LineFault::AccountMissing:
    case LineFault::AccountNotDigits:
    case LineFault::AccountLength:
    case LineFault::DuplicateAccount:
      return QStringLiteral("계좌번호");
    case LineFault::AmountMissing:
    case LineFault::AmountNotNumber:
    case LineFault::AmountGrouping:
    case LineFault::AmountFraction:
    case LineFault::AmountNotPositive:
    case LineFault::AmountTooLarge:
      return QStringLiteral("금액");
    case LineFault::None:
      break;
  }
  return QString();
}

QString FaultText(LineFault fault, station::TransferLayout layout) {
  switch (fault) {
    case LineFault::None:
      return QString();
    case LineFault::AccountMissing:
      return QStringLiteral("계좌번호가 없습니다.");
    case LineFault::AccountNotDigits:
      return QStringLiteral("계좌번호는 숫자만 입력하십시오.");
    case LineFault::AccountLength:
      return QStringLiteral("계좌번호는 %1~%2자리입니다.")
          .arg(kMinAccountDigits)
          .arg(station::AccountWidth(layout));
    case LineFault::DuplicateAccount:
      return QStringLiteral("중복된 계좌번호입니다.");
    case LineFault::AmountMissing:
      return QStringLiteral("금액이 없습니다.");
    case LineFault::AmountNotNumber:
      return QStringLiteral("금액은 숫자만 입력하십시오.");
    case LineFault::AmountGrouping:
      return QStringLiteral("금액의 쉼표(,)는 세 자리마다 찍어야 합니다.");
    case LineFault::AmountFraction:
      return QStringLiteral("금액에 원 미만 단위가 있습니다.");
    case LineFault::AmountNotPositive:
      return QStringLiteral("금액은 0보다 커야 합니다.");
    case LineFault::AmountTooLarge:
      return QStringLiteral("금액은 %1자리를 넘을 수 없습니다.").arg(station::AmountWidth(layout));
  }
  return QString();
}

QString DescribeFault(const CheckedLine& line, station::TransferLayout layout) {
  QString text = QStringLiteral("%1행 %2: %3")
                     .arg(line.input.line)
                     .arg(FaultField(line.fault), FaultText(line.fault, layout));
  if (line.fault == LineFault::DuplicateAccount)
    text += QStringLiteral(" (%1행과 같음)").arg(line.duplicate_of);
  return text;
}

CheckedAccounts CheckAccountLines(const QList<InputLine>& input, station::TransferLayout layout) {
  CheckedAccounts out;
  out.lines.reserve(input.size());
  QHash<QByteArray, int> first_line_of;
  first_line_of.reserve(input.size());
  for (const InputLine& in : input) {
    // A line whose two texts are both blank is dropped entirely and appears in neither lines nor
    // fault_count.
    if (in.account.trimmed().isEmpty() && in.amount.trimmed().isEmpty()) continue;
    CheckedLine line{in, LineFault::None, 0, {}};
    // The duplicate check uses the normalized account bytes, so "123-456" and "123456" count as
    // the same account.
    line.fault = CheckAccount(in.account, layout, &line.record.account);
    if (line.fault == LineFault::None) {
      const auto seen = first_line_of.constFind(line.record.account);
      if (seen != first_line_of.constEnd()) {
        line.fault = LineFault::DuplicateAccount;
        line.duplicate_of = seen.value();
      } else {
        // Only the first line of each account is remembered, so a third copy also points at the
        // first line.
        first_line_of.insert(line.record.account, in.line);
      }
    }
    // The amount is checked only when the account passed, which keeps each line to one fault.
    if (line.fault == LineFault::None)
      line.fault = CheckAmount(in.amount, layout, &line.record.amount);
    if (line.fault == LineFault::None)
      out.total_amount += line.record.amount;
    else
      ++out.fault_count;
    out.lines.append(std::move(line));
  }
  // The line count includes faulty lines. Only one file fault is set, and too many lines takes
  // precedence over an oversized total.
  if (out.lines.size() > station::MaxRecords(layout))
    out.file_fault =
        QStringLiteral("한 파일에는 %1건까지 작성할 수 있습니다.").arg(station::MaxRecords(layout));
  else if (out.total_amount > station::kMaxTotalAmount)
    out.file_fault = QStringLiteral("합계금액이 12자리를 넘습니다.");
  return out;
}

}  // namespace transfer
