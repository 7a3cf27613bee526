#pragma once

#include "transfer_file.h"

#include <QList>
#include <QString>
#include <optional>

// The accounts of a transfer file as a clerk types or imports them, each line checked before
// anything is written.
namespace transfer {

// One line of input: its line number in the source (1-based) and the two texts.
struct InputLine {
  int line = 0;
  QString account;
  QString amount;
};

}  // namespace transfer
// Lists of a million lines grow by moving their bytes.
Q_DECLARE_TYPEINFO(transfer::InputLine, Q_RELOCATABLE_TYPE);
namespace transfer {

enum class LineFault {
  None,
  AccountMissing,
  AccountNotDigits,
  AccountLength,
  AmountMissing,
  AmountNotNumber,
  AmountGrouping,
  AmountFraction,
  AmountNotPositive,
  AmountTooLarge,
  DuplicateAccount,
};

// The field a fault belongs to ("계좌번호" or "금액") and what is wrong with it, in Korean.
QString FaultField(LineFault fault);
QString FaultText(LineFault fault, station::TransferLayout layout);

struct CheckedLine {
  InputLine input;
  LineFault fault = LineFault::None;
  int duplicate_of = 0;  // line number of the first line with the same account
  station::TransferRecord record;
};

}  // namespace transfer
Q_DECLARE_TYPEINFO(transfer::CheckedLine, Q_RELOCATABLE_TYPE);
namespace transfer {

struct CheckedAccounts {
  QList<CheckedLine> lines;
  int fault_count = 0;
  qint64 total_amount = 0;  // of the good lines
  // A fault of the file as a whole: too many lines, or a total the trailer cannot hold.
  std::optional<QString> file_fault;

  bool ok() const { return fault_count == 0 && !file_fault && !lines.isEmpty(); }
  QList<station::TransferRecord> records() const;
};

// Accounts shorter than this are refused as typing errors.
inline constexpr int kMinAccountDigits = 6;

// Blank lines are left out; hyphens in accounts are taken away, since clerks write them so. An
// amount is digits, grouped by thousands or not at all ("1,234,567"), with an optional ".0" or
// ".00" and an optional "원" at the end.
CheckedAccounts CheckAccountLines(const QList<InputLine>& input, station::TransferLayout layout);

// "12행 금액: ..." for one bad line.
QString DescribeFault(const CheckedLine& line, station::TransferLayout layout);

}  // namespace transfer
