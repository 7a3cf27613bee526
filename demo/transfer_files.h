#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Transfer files as the branch's file builder modules write them: 80-character CP949 records,
// CR LF line ends, a header first and a trailer last.
namespace demo {

struct TransferRecord {
  QByteArray account;  // 16 characters (numbered layout) or 15 (lettered layout)
  QByteArray amount;   // 12 characters (numbered) or 10 (lettered), zero-filled digits
};

struct TransferFile {
  QByteArray tradeDate;        // yyyymmdd
  QByteArray tradeCode;        // two digits
  QByteArray institutionCode;  // 7 characters (numbered) or 8 (lettered)
  QList<TransferRecord> records;
};

// Numbered layout: header "11", account records "22", trailer "33".
QByteArray numberedTransferFile(const TransferFile& file);
// Lettered layout: header "H", account records "D", trailer "E".
QByteArray letteredTransferFile(const TransferFile& file);

// The sum of the amounts as decimal digits.
qint64 totalAmount(const TransferFile& file);

}  // namespace demo
