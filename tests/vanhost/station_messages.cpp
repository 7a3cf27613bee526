/*
 * Builds the station's requests as fixed-width plain text for StationClient to encrypt. Each
 * message starts with Head: its type code, sender, receiver, the fixed time kNow, a two-digit
 * record count, a seven-digit block number and "00". A message-specific body of blanks, cut or
 * padded text and zero-filled numbers follows. NumberedFile and LetteredFile build 80-byte records
 * with a header, one detail record per account and a trailer carrying the count and summed amount.
 * DataBlocks cuts such a record list into numbered DataBlock messages of twelve records each.
 */
#include "station_messages.h"

namespace vanhost_test {
namespace {

QByteArray Blanks(qsizetype n) { return QByteArray(n, ' '); }

QByteArray Digits(qint64 value, qsizetype width) {
  // Pads with leading zeros but never cuts: Digits(5, 2) is "05", while Digits(123, 2) stays "123"
  // and widens its field.
  return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray Head(QByteArrayView kindTypeWork, const QByteArray& receiver, int records = 0,
                int blockNo = 1, const QByteArray& sender = kStation) {
  // With four-byte sender and receiver, as kStation and "VVAN", the head is 8 + 4 + 4 + 14 + 2 + 7
  // + 2 = 41 bytes.
  return kindTypeWork.toByteArray() + sender + receiver + kNow + Digits(records, 2) +
         Digits(blockNo, 7) + "00";
}

QByteArray Padded(const QByteArray& text, qsizetype width) {
  // Pads with spaces and cuts longer text, so the result is always exactly width bytes.
  return text.leftJustified(width, ' ', true);
}

}  // namespace

QByteArray Opening(const QByteArray& password, const QByteArray& station) {
  return Head("00800100", "VVAN", 0, 1, station) + Blanks(23) + Padded(password, 10) + "0000000001";
}

QByteArray PasswordChange(const QByteArray& current, const QByteArray& next) {
  // The new password is right-justified and never cut, unlike the current one.
  return Head("30300100", "VVAN") + Blanks(23) + Padded(current, 10) + next.rightJustified(10, ' ');
}

QByteArray SendRequest(char kind, const QByteArray& bank) {
  // 41 + 1 + 22 + 960 makes a 1024-byte message, the size block encrypts.
  return Head(QByteArray(1, kind) + "0700100", bank) + "S" + Blanks(22) + Blanks(960);
}

QByteArray DataBlock(char kind, int blockNo, const QList<QByteArray>& records,
                     const QByteArray& bank) {
  QByteArray area;
  // Each record fills 80 bytes; the area is then cut or padded to 960, so records after the
  // twelfth are lost.
  for (const QByteArray& r : records) area += Padded(r, 80);
  return Head(QByteArray(1, kind) + "0710100", bank, static_cast<int>(records.size()), blockNo) +
         "S080" + Blanks(19) + Padded(area, 960);
}

QByteArray SendFileEnd(int blocks, int records) {
  return Head("00800800", "VVAN", 0, blocks) + "S" + Blanks(22) + Digits(records, 6);
}

QByteArray TotalEnd(int blockNo) { return Head("00800900", "VVAN", 0, blockNo) + Blanks(983); }

QByteArray ListInquiry(const QByteArray& from, const QByteArray& to, char kind) {
  // from, to and kind go in unpadded, so their widths are up to the caller.
  return Head("00600100", "VVAN") + Blanks(23) + from + to + kind;
}

QByteArray ListAcknowledgement() { return Head("00620100", "VVAN") + Blanks(983); }

QByteArray ReceiveRequest(char kind, const QByteArray& sender, const QByteArray& date,
                          const QByteArray& serial) {
  return Head(QByteArray(1, kind) + "0700100", sender) + "R" + Blanks(22) + date + serial;
}

QByteArray ReceiveAcknowledgement(char kind, const QByteArray& sender) {
  return Head(QByteArray(1, kind) + "0710100", sender) + Blanks(983);
}

QByteArray EndAnswer(const QByteArray& sender, int blocks, int records) {
  return Head("00810800", sender, 0, blocks) + Blanks(22) + Digits(records, 6);
}

QList<QByteArray> NumberedFile(const QByteArray& tradeCode,
                               const QList<std::pair<QByteArray, qint64>>& accounts) {
  QList<QByteArray> out{Padded("1100261216" + Blanks(7) + tradeCode + "INST001", 80)};
  qint64 total = 0;
  int seq = 0;
  for (const auto& [account, amount] : accounts) {
    out += Padded("22" + Digits(++seq, 9) + Padded(account, 16) + Digits(amount, 12), 80);
    total += amount;
  }
  // With 72 zeros the trailer is 92 bytes, and Padded cuts it back to 80.
  out += Padded("33" + Digits(accounts.size(), 6) + Digits(total, 12) + QByteArray(72, '0'), 80);
  return out;
}

QList<QByteArray> LetteredFile(const QByteArray& tradeCode,
                               const QList<std::pair<QByteArray, qint64>>& accounts) {
  QList<QByteArray> out{Padded("H00INST0001  261216", 80)};
  qint64 total = 0;
  int seq = 0;
  for (const auto& [account, amount] : accounts) {
    const QByteArray line =
        "D" + Digits(++seq, 8) + "    " + Padded(account, 15) + "      " + Digits(amount, 10);
    // Every detail line is padded to 54 bytes first, so the trade code always starts at offset 54.
    out += Padded(Padded(line, 54) + tradeCode, 80);
    total += amount;
  }
  // The second count is accounts plus 2, counting header and trailer: three accounts give
  // "000005".
  out += Padded("E" + Digits(seq, 8) + Digits(accounts.size() + 2, 6) + Digits(total, 12) +
                    QByteArray(51, '0'),
                80);
  return out;
}

QList<QByteArray> DataBlocks(char kind, const QList<QByteArray>& records) {
  QList<QByteArray> blocks;
  qsizetype pos = 0;
  while (true) {
    const QList<QByteArray> part = records.mid(pos, 12);
    blocks += DataBlock(kind, static_cast<int>(blocks.size()) + 1, part);
    pos += part.size();
    // Only a short part ends the loop, so 24 records give blocks of 12, 12 and 0, 13 give 12 and
    // 1, and an empty list gives one empty block.
    if (part.size() < 12) return blocks;
  }
}

}  // namespace vanhost_test
