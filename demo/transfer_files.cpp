#include "transfer_files.h"

namespace demo {
namespace {

QByteArray field(const QByteArray& text, int width) { return text.leftJustified(width, ' ', true); }

QByteArray digits(qint64 value, int width) {
  return QByteArray::number(value).rightJustified(width, '0', true);
}

QByteArray record(QByteArray text) { return field(text, 80) + "\r\n"; }

}  // namespace

qint64 totalAmount(const TransferFile& file) {
  qint64 sum = 0;
  for (const TransferRecord& r : file.records) sum += r.amount.toLongLong();
  return sum;
}

QByteArray numberedTransferFile(const TransferFile& file) {
  // header: trade date yymmdd at 4-9, trade code at 17-18, institution code at 19-25
  QByteArray out = record("1100" + file.tradeDate.mid(2, 6) + QByteArray(7, ' ') + file.tradeCode +
                          field(file.institutionCode, 7));
  int seq = 0;
  for (const TransferRecord& r : file.records) {
    // account at 11-26, amount at 27-38, result kind and code (39-41) left blank for the bank
    out += record("22" + digits(++seq, 9) + field(r.account, 16) + field(r.amount, 12));
  }
  // trailer: count and amount requested, then zero totals for the bank to fill
  out +=
      record("33" + digits(file.records.size(), 6) + digits(totalAmount(file), 12) + digits(0, 6) +
             digits(0, 12) + digits(0, 6) + digits(0, 12) + digits(0, 6) + digits(0, 12));
  return out;
}

QByteArray letteredTransferFile(const TransferFile& file) {
  // header: institution code at 3-10, trade date yymmdd at 13-18
  QByteArray out = record("H00" + field(file.institutionCode, 8) + "  " + file.tradeDate.mid(2, 6));
  int seq = 0;
  for (const TransferRecord& r : file.records) {
    // account at 13-27, amount at 34-43, trade code at 54-55, result flag and code at 68-70
    QByteArray line =
        "D" + digits(++seq, 8) + "    " + field(r.account, 15) + "      " + field(r.amount, 10);
    line = field(line, 54) + file.tradeCode;
    out += record(line);
  }
  // trailer: records of the whole file at 9-14 (header and trailer included), amount at 15-26
  out += record("E" + digits(seq, 8) + digits(file.records.size() + 2, 6) +
                digits(totalAmount(file), 12) + digits(0, 6) + digits(0, 12) + digits(0, 6) +
                digits(0, 12) + digits(0, 5) + digits(0, 10));
  return out;
}

}  // namespace demo
