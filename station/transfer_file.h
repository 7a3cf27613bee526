#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Transfer files as the link program sends them and the banks answer them: 80-character CP949
// records with CR LF line ends, a header first, one record per account, a trailer last. The
// station's "도람구분" chooses the layout: "1" the numbered one ("11", "22", "33"), every other
// value the lettered one ("H", "D", "E").
namespace station {

enum class TransferLayout { Numbered, Lettered };
TransferLayout TransferLayoutForFirmKind(QByteArrayView firm_kind);

// Field widths of the layout. Detail rows keep the account and amount exactly as these fields
// spell them, since the result import matches them as whole texts.
int AccountWidth(TransferLayout layout);          // 16 numbered, 15 lettered
int AmountWidth(TransferLayout layout);           // 12 numbered, 10 lettered
int InstitutionCodeWidth(TransferLayout layout);  // 7 numbered, 8 lettered
qint64 MaxAmount(TransferLayout layout);          // the largest amount its field holds
// The trailer's total amount field has 12 digits in both layouts.
inline constexpr qint64 kMaxTotalAmount = 999'999'999'999;
// Numbered: 6-digit record count; lettered: 6-digit count of the whole file with header and
// trailer.
int MaxRecords(TransferLayout layout);

struct TransferRecord {
  QByteArray account;  // digits, at most AccountWidth
  qint64 amount = 0;   // 1 to MaxAmount
};

struct TransferFile {
  TransferLayout layout = TransferLayout::Numbered;
  QByteArray trade_date;        // yyyymmdd
  QByteArray trade_code;        // two digits
  QByteArray institution_code;  // InstitutionCodeWidth characters
  QList<TransferRecord> records;
};

QByteArray AccountField(TransferLayout layout, QByteArrayView account);  // blank-padded
QByteArray AmountField(TransferLayout layout, qint64 amount);            // zero-filled

qint64 TotalAmount(const TransferFile& file);

// The whole file: header, account records and a trailer with the exact count and total; the
// result totals are zero for the bank to fill.
QByteArray TransferFileBytes(const TransferFile& file);

}  // namespace station
