/*
 * Turns a table's rows, fed one at a time to ListBuilder::AddRow, into the account lines of an
 * AccountList and stops at the first refusal. The first non-blank row is tried as a heading row:
 * HeadingOf matches normalised cell text against the account and amount heading sets, and
 * TakeHeading fixes both columns and records every headed column. Without a heading row the
 * account stays in column 0 and the amount in column 1. Each later row passes its non-blank cells
 * through CellFits. Refuse keeps only the first reason and empties the lines, so Take yields
 * either lines or a refusal.
 */
#include "transfer/list_columns.h"

namespace transfer {
namespace {

// Headings are compared without case, spaces, dots, hyphens or underscores, and without a unit
// in brackets at the end.
QString NormalHeading(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!c.isSpace() && c != u'.' && c != u'-' && c != u'_') out += c.toLower();
  // Runs after lowercasing and removing spaces, so "Amount (KRW)" becomes "amount(krw)" and then
  // "amount"; at most one unit is cut.
  for (const QString& unit : {QStringLiteral("(원)"), QStringLiteral("[원]"),
                              QStringLiteral("(단위:원)"), QStringLiteral("(krw)")})
    if (out.endsWith(unit)) return out.chopped(unit.size());
  return out;
}

// The set is built once, on first use, and then shared.
const QSet<QString>& AccountHeadings() {
  static const QSet<QString> names = {
      QStringLiteral("계좌번호"),     QStringLiteral("계좌"),
      QStringLiteral("입금계좌"),     QStringLiteral("출금계좌"),
      QStringLiteral("예금주계좌"),   QStringLiteral("입금계좌번호"),
      QStringLiteral("출금계좌번호"), QStringLiteral("예금주계좌번호"),
      QStringLiteral("account"),      QStringLiteral("accountno"),
      QStringLiteral("accountnumber")};
  return names;
}

const QSet<QString>& AmountHeadings() {
  static const QSet<QString> names = {QStringLiteral("금액"),     QStringLiteral("입금액"),
                                      QStringLiteral("출금액"),   QStringLiteral("이체금액"),
                                      QStringLiteral("이체액"),   QStringLiteral("입금금액"),
                                      QStringLiteral("출금금액"), QStringLiteral("amount")};
  return names;
}

QString RoleName(Heading role) {
  return role == Heading::Account ? QStringLiteral("계좌번호") : QStringLiteral("금액");
}

QString KindText(CellKind kind) {
  switch (kind) {
    case CellKind::Text:
      return QStringLiteral("글자 셀입니다.");
    case CellKind::Number:
      return QStringLiteral("숫자 셀입니다.");
    case CellKind::Date:
      return QStringLiteral("날짜나 시각 셀입니다.");
    case CellKind::Boolean:
      return QStringLiteral("참/거짓 셀입니다.");
    case CellKind::Error:
      return QStringLiteral("오류 값 셀입니다.");
    case CellKind::FormulaWithoutValue:
      return QStringLiteral(
          "계산된 값이 저장되지 않은 수식입니다. 스프레드시트 프로그램에서 다시 저장하십시오.");
  }
  // Reached only for a value outside the enumerators.
  return QString();
}

// Excel writes ="0012" to keep an account's leading zeros in a CSV.
QString WithoutTextFormula(const QString& text) {
  const QString t = text.trimmed();
  // Example: ="0012" has size 7, so mid(2, 4) gives 0012. The size of at least 3 keeps a lone ="
  // from counting as both opener and closer. Anything else comes back untrimmed.
  if (t.size() >= 3 && t.startsWith(QStringLiteral("=\"")) && t.endsWith(u'"'))
    return t.mid(2, t.size() - 3);
  return text;
}

bool IsBlank(const SourceCell& cell) {
  // Only a text cell can be blank, so an empty number cell still counts as a value.
  return cell.kind == CellKind::Text && cell.text.trimmed().isEmpty();
}

// A number cell's amount as digits when it is a whole number; otherwise as it stands, so the line
// check names what is wrong with it.
QString NumberAmount(const QString& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  // "12345.0" and "1e3" become "12345" and "1000". "12.5" keeps its text.
  if (ok && number == static_cast<double>(static_cast<qint64>(number)) && qAbs(number) < 1e15)
    return QString::number(static_cast<qint64>(number));
  return value;
}

}  // namespace

QString ColumnName(int column, ColumnNames names) {
  if (names == ColumnNames::Numbers) return QStringLiteral("%1열").arg(column + 1);
  QString letters;
  // Bijective base 26. For column 27, n=28 gives 'B', then n=1 gives 'A', so the result is "AB".
  // Column 25 gives "Z".
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters + QStringLiteral("열");
}

Heading HeadingOf(const QString& text) {
  const QString name = NormalHeading(text);
  if (AccountHeadings().contains(name)) return Heading::Account;
  if (AmountHeadings().contains(name)) return Heading::Amount;
  return Heading::Other;
}

ListBuilder::ListBuilder(int max_rows, ColumnNames names) : max_rows_(max_rows), names_(names) {}

void ListBuilder::Refuse(int line, const QString& column, const QString& what) {
  // The first reason wins, but every call empties the lines again.
  if (!list_.refusal) list_.refusal = ListRefusal{line, column, what};
  list_.lines.clear();
}

bool ListBuilder::TakeHeading(int line, const QList<SourceCell>& cells) {
  QList<int> accounts;
  QList<int> amounts;
  for (const SourceCell& c : cells) {
    if (c.kind != CellKind::Text) continue;
    const Heading h = HeadingOf(c.text);
    if (h == Heading::Account) accounts.append(c.column);
    if (h == Heading::Amount) amounts.append(c.column);
  }
  // A row with neither heading is no heading row; AddRow then reads it as data.
  if (accounts.isEmpty() && amounts.isEmpty()) return false;
  // Account comes first, so its absence or doubling is reported before the amount's.
  for (const auto& [found, role] :
       {std::pair{accounts, Heading::Account}, std::pair{amounts, Heading::Amount}}) {
    if (found.isEmpty()) {
      Refuse(line, QString(),
             QStringLiteral("제목 줄에 %1 열이 없습니다. 계좌번호 열과 금액 열의 제목을 "
                            "모두 적으십시오 (예: 계좌번호, 금액).")
                 .arg(RoleName(role)));
      return true;
    }
    if (found.size() > 1) {
      // The second column found is the one named. With accounts in columns 0 and 3, the message
      // cites A and D.
      Refuse(line, ColumnName(found[1], names_),
             QStringLiteral("%1 열이 %2과 %3 두 개입니다. 하나만 두십시오.")
                 .arg(RoleName(role), ColumnName(found[0], names_), ColumnName(found[1], names_)));
      return true;
    }
  }
  account_column_ = accounts[0];
  amount_column_ = amounts[0];
  // Every non-blank heading cell counts, not only the two matched ones, so extra headed columns
  // are accepted and left alone.
  for (const SourceCell& c : cells)
    if (!IsBlank(c)) headed_columns_.insert(c.column);
  return true;
}

bool ListBuilder::CellFits(int line, const SourceCell& cell, Heading role) {
  const QString column = ColumnName(cell.column, names_);
  if (role == Heading::Other) {
    if (headed_columns_.contains(cell.column)) return true;
    // Without a heading row the set is empty, so any value outside columns 0 and 1 is refused with
    // the first message.
    Refuse(line, column,
           headed_columns_.isEmpty()
               ? QStringLiteral("제목 줄이 없는 목록은 계좌번호와 금액 두 칸만 쓸 수 있습니다. "
                                "다른 칸이 있으면 첫 줄에 열 제목(계좌번호, 금액 등)을 "
                                "적으십시오.")
               : QStringLiteral("제목이 없는 열에 값이 있습니다."));
    return false;
  }
  // Text fits either role, but a number fits only the amount. A number in the account column gets
  // its own message because its leading zeros may already be gone.
  if (cell.kind == CellKind::Text || (role == Heading::Amount && cell.kind == CellKind::Number))
    return true;
  if (role == Heading::Account && cell.kind == CellKind::Number)
    Refuse(line, column,
           QStringLiteral("계좌번호가 숫자 셀입니다. 앞자리 0이 없어질 수 있으니 계좌번호 열의 "
                          "서식을 텍스트로 바꾸고 다시 입력하십시오."));
  else
    Refuse(line, column, RoleName(role) + QStringLiteral(": ") + KindText(cell.kind));
  return false;
}

bool ListBuilder::AddRow(int line, const QList<SourceCell>& cells) {
  if (refused()) return false;
  bool blank = true;
  // A row with no cells at all counts as blank and is skipped.
  for (const SourceCell& c : cells) blank = blank && IsBlank(c);
  if (blank) return true;
  if (!first_row_seen_) {
    first_row_seen_ = true;
    // A heading row adds no line. A non-heading first row falls through and is read as data.
    if (TakeHeading(line, cells)) return !refused();
  }
  // The check comes before the row is built, so row max_rows_+1 is refused, and with max_rows_ 0
  // the first data row is refused.
  if (list_.lines.size() >= max_rows_) {
    Refuse(line, QString(),
           QStringLiteral("한 파일에는 %1건까지 작성할 수 있습니다.").arg(max_rows_));
    return false;
  }
  InputLine out{line, {}, {}};
  for (const SourceCell& c : cells) {
    if (IsBlank(c)) continue;
    // Without a heading row the default columns 0 and 1 apply.
    const Heading role = c.column == account_column_  ? Heading::Account
                         : c.column == amount_column_ ? Heading::Amount
                                                      : Heading::Other;
    if (!CellFits(line, c, role)) return false;
    if (role == Heading::Account) out.account = WithoutTextFormula(c.text);
    if (role == Heading::Amount)
      out.amount = c.kind == CellKind::Number ? NumberAmount(c.text) : WithoutTextFormula(c.text);
  }
  // Reached when every value sits in other headed columns, or an account or amount was only ="". A
  // row holding just one of the two is kept here.
  if (out.account.trimmed().isEmpty() && out.amount.trimmed().isEmpty()) {
    Refuse(line, ColumnName(account_column_, names_),
           QStringLiteral("계좌번호와 금액이 비어 있는데 다른 칸에 값이 있습니다."));
    return false;
  }
  list_.lines.append(std::move(out));
  return true;
}

QString ListRefusal::text() const {
  // A line of 0 or less names no row. Otherwise the message reads like "5행 C열: …".
  if (line <= 0) return what;
  if (column.isEmpty()) return QStringLiteral("%1행: %2").arg(line).arg(what);
  return QStringLiteral("%1행 %2: %3").arg(line).arg(column, what);
}

}  // namespace transfer
