/*
 * Writes a TransferFile out as the bytes of a transfer file in one of two layouts.
 * TransferFileBytes picks NumberedFile or LetteredFile by the file's layout. Both build every
 * record from Field and Digits and end it through AppendRecord. The account and amount widths come
 * from the public width functions, so the detail records and the limits callers check use the same
 * numbers.
 */
#include "transfer_file.h"

namespace station {
namespace {

// Pads with blanks on the right and cuts anything longer: Field("12345", 7) is "12345  ".
QByteArray Field(QByteArrayView text, int width) {
  return text.toByteArray().leftJustified(width, ' ', true);
}

// Zero-fills on the left. A number with more digits than width keeps only its leftmost width
// characters.
QByteArray Digits(qint64 value, int width) {
  return QByteArray::number(value).rightJustified(width, '0', true);
}

// Every record is 80 characters plus CR LF, 82 bytes in all, which is what the reserve calls count
// on.
void AppendRecord(QByteArray& out, const QByteArray& text) {
  out += Field(text, 80);
  out += "\r\n";
}

QByteArray NumberedFile(const TransferFile& file) {
  QByteArray out;
  out.reserve((file.records.size() + 2) * 82);
  // trade date yymmdd at 4-9, trade code at 17-18, institution code at 19-25
  AppendRecord(out, "1100" + file.trade_date.mid(2, 6) + QByteArray(7, ' ') + file.trade_code +
                        Field(file.institution_code, 7));
  qint64 seq = 0;
  for (const TransferRecord& r : file.records) {
    // account at 11-26, amount at 27-38; result kind and code (39-41) stay blank for the bank
    AppendRecord(out, "22" + Digits(++seq, 9) + AccountField(TransferLayout::Numbered, r.account) +
                          AmountField(TransferLayout::Numbered, r.amount));
  }
  // The trailer counts only the detail records here: with three records the count field reads
  // "000003".
  AppendRecord(out, "33" + Digits(file.records.size(), 6) + Digits(TotalAmount(file), 12) +
                        Digits(0, 6) + Digits(0, 12) + Digits(0, 6) + Digits(0, 12) + Digits(0, 6) +
                        Digits(0, 12));
  return out;
}

QByteArray LetteredFile(const TransferFile& file) {
  QByteArray out;
  out.reserve((file.records.size() + 2) * 82);
  // institution code at 3-10, trade date yymmdd at 13-18
  AppendRecord(out, "H00" + Field(file.institution_code, 8) + "  " + file.trade_date.mid(2, 6));
  // seq ends equal to the record count. The trailer writes it in 8 digits and the whole file's
  // count, records plus 2, in 6: three records give "00000003" and "000005".
  qint64 seq = 0;
  for (const TransferRecord& r : file.records) {
    // account at 13-27, amount at 34-43, trade code at 54-55, result flag and code at 68-70
    QByteArray line = "D" + Digits(++seq, 8) + "    " +
                      AccountField(TransferLayout::Lettered, r.account) + "      " +
                      AmountField(TransferLayout::Lettered, r.amount);
    // The detail text is padded to 54 characters, so the trade code lands at 54-55 whatever the
    // account and amount fields hold.
    AppendRecord(out, Field(line, 54) + file.trade_code);
  }
  // records of the whole file at 9-14 (header and trailer included), total amount at 15-26
  AppendRecord(out, "E" + Digits(seq, 8) + Digits(file.records.size() + 2, 6) +
                        Digits(TotalAmount(file), 12) + Digits(0, 6) + Digits(0, 12) +
                        Digits(0, 6) + Digits(0, 12) + Digits(0, 5) + Digits(0, 10));
  return out;
}

}  // namespace

TransferLayout TransferLayoutForFirmKind(QByteArrayView firm_kind) {
  // Only exactly "1" chooses the numbered layout; "01", " 1" and the empty value choose the
  // lettered one.
  return firm_kind == "1" ? TransferLayout::Numbered : TransferLayout::Lettered;
}

int AccountWidth(TransferLayout layout) { return layout == TransferLayout::Numbered ? 16 : 15; }
int AmountWidth(TransferLayout layout) { return layout == TransferLayout::Numbered ? 12 : 10; }
int InstitutionCodeWidth(TransferLayout layout) {
  return layout == TransferLayout::Numbered ? 7 : 8;
}
qint64 MaxAmount(TransferLayout layout) {
  return layout == TransferLayout::Numbered ? 999'999'999'999 : 9'999'999'999;
}
int MaxRecords(TransferLayout layout) {
  // The lettered count includes header and trailer in its six digits, so two of its values go to
  // them.
  return layout == TransferLayout::Numbered ? 999'999 : 999'997;
}

QByteArray AccountField(TransferLayout layout, QByteArrayView account) {
  return Field(account, AccountWidth(layout));
}

QByteArray AmountField(TransferLayout layout, qint64 amount) {
  return Digits(amount, AmountWidth(layout));
}

// The trailer writes this sum in 12 digits, so it has to stay within kMaxTotalAmount to be written
// whole.
qint64 TotalAmount(const TransferFile& file) {
  qint64 sum = 0;
  for (const TransferRecord& r : file.records) sum += r.amount;
  return sum;
}

QByteArray TransferFileBytes(const TransferFile& file) {
  return file.layout == TransferLayout::Numbered ? NumberedFile(file) : LetteredFile(file);
}

}  // namespace station
