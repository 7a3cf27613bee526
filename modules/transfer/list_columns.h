#pragma once

#include "transfer/account_sources.h"

#include <QList>
#include <QSet>
#include <QString>

// The one rule by which both readers turn a table's rows into account lines: a heading row names
// the account and the amount column (both, or the list is refused); without one the list has
// exactly two columns. Every cell is either taken, in a headed column that is left alone, or
// empty.
namespace transfer {

// What a sheet cell holds; a CSV cell is always text.
enum class CellKind { Text, Number, Date, Boolean, Error, FormulaWithoutValue };

struct SourceCell {
  int column = 0;  // 0-based
  CellKind kind = CellKind::Text;
  QString text;
};

enum class ColumnNames { Numbers, Letters };

// "3열" or "C열" for the 0-based column 2.
QString ColumnName(int column, ColumnNames names);

// Which heading a cell's text is: 계좌번호, 입금계좌, account, ... or 금액, 이체금액(원), amount,
// ...
enum class Heading { Other, Account, Amount };
Heading HeadingOf(const QString& text);

class ListBuilder {
 public:
  ListBuilder(int max_rows, ColumnNames names);

  // One row of the table, its cells in column order; empty cells may be left out. False once the
  // list is refused.
  bool AddRow(int line, const QList<SourceCell>& cells);
  void Refuse(int line, const QString& column, const QString& what);
  bool refused() const { return list_.refusal.has_value(); }
  AccountList Take() { return std::move(list_); }

 private:
  bool TakeHeading(int line, const QList<SourceCell>& cells);
  bool CellFits(int line, const SourceCell& cell, Heading role);

  int max_rows_;
  ColumnNames names_;
  bool first_row_seen_ = false;
  int account_column_ = 0;
  int amount_column_ = 1;
  QSet<int> headed_columns_;
  AccountList list_;
};

}  // namespace transfer
