/*
 * Checks the receive protocol texts. The Format functions write a fixed-layout request into a
 * MessageBuffer and return its length. ListMessageRows turns a list reply into grid rows.
 * ExtractDataRecords checks a data message's record count and record length before handing out
 * records. The helpers build replies as a header padded with spaces to 64 bytes followed by
 * entries or records, and expected requests are spelled out whole, so a shifted field shows as a
 * string mismatch.
 */
#include "receive/receive_messages.h"
#include "receive/list_messages.h"

#include <gtest/gtest.h>
#include <QDateTime>

using namespace vanlink;
using namespace vanlink::receive;

namespace {

// One fixed time, so each request carries 20261216100509 right after the two station codes.
const DateTimeText kSentAt = FormatDateTimeText(QDateTime(QDate(2026, 12, 16), QTime(10, 5, 9)));

// Only the returned length is compared; bytes past it in the buffer are ignored.
QByteArray Text(const MessageBuffer& buffer, std::size_t length) {
  return QByteArray(buffer.data(), qsizetype(length));
}

QByteArray Entry(char kind, const QByteArray& sender, const QByteArray& business,
                 const QByteArray& serial) {
  // With a four-letter sender and a three-digit business and serial, the parts add to
  // 1+4+3+8+6+6+6+3+4 = 41 bytes, which the check ties to kListEntryWidth.
  QByteArray entry = QByteArray(1, kind) + sender + business + "20261201" + "093000" + "093512" +
                     "000042" + serial + "0001";
  EXPECT_EQ(entry.size(), kListEntryWidth);
  return entry;
}

QByteArray ListMessage(const QByteArray& count, const QList<QByteArray>& entries) {
  // The 30-byte prefix puts the two-digit count at 30-31, and padding to 64 makes the entries
  // start at byte 64.
  QByteArray text = "00620100VVANA00120261216100509" + count + "000000100";
  text += QByteArray(64 - text.size(), ' ');
  for (const QByteArray& e : entries) text += e;
  return text;
}

// A data message: header with count and type, record length at 42-44, records from 64 on.
QByteArray DataMessage(const QByteArray& type_and_work, const QByteArray& count,
                       const QByteArray& record_length, const QByteArray& records) {
  QByteArray text = "3" + type_and_work + "VVANA00120261216100509" + count + "0000001" + "00" +
                    "R" + record_length;
  text += QByteArray(64 - text.size(), ' ');
  return text + records;
}

TEST(ReceiveMessages, RequestsHaveTheirLengthsAndFields) {
  MessageBuffer b{};
  // A four-letter code gives 41 header bytes and 23 spaces to reach 64, then the two dates and the
  // kind letter: 64 + 17 = 81.
  std::size_t n = FormatListInquiry(b, "A001", kSentAt, "20261201", "20261216", "A");
  EXPECT_EQ(Text(b, n), "00600100A001VVAN2026121610050900000000100" + QByteArray(23, ' ') +
                            "2026120120261216A");
  EXPECT_EQ(n, 81u);

  n = FormatListAcknowledgement(b, "A001", kSentAt);
  // Acknowledgements are padded to a fixed 1024 bytes: 41 header bytes plus 983 spaces.
  EXPECT_EQ(n, 1024u);
  EXPECT_EQ(Text(b, n), "00620100A001VVAN2026121610050900000000100" + QByteArray(983, ' '));

  // The first byte comes from the work code, 3 for 300 and 2 for 200, as the next check shows.
  n = FormatReceiveRequest(b, KindCodeForWork("300"), "A001", "B002", kSentAt, "20261201", "007");
  EXPECT_EQ(Text(b, n),
            "30700100A001B0022026121610050900000000100R" + QByteArray(22, ' ') + "20261201007");
  EXPECT_EQ(n, 75u);
  n = FormatReceiveRequest(b, KindCodeForWork("200"), "A001", "B002", kSentAt, "20261201", "007");
  EXPECT_EQ(b[0], '2');

  n = FormatReceiveAcknowledgement(b, 3, "A001", "B002", kSentAt);
  EXPECT_EQ(Text(b, n), "30710100A001B0022026121610050900000000100" + QByteArray(983, ' '));

  // 12 is written as nine digits at 30-38 and 345 as six digits at 63-68, giving 69 bytes.
  n = FormatFileEndAnswer(b, "A001", "B002", kSentAt, 12, 345);
  EXPECT_EQ(Text(b, n),
            "00810800A001B00220261216100509000000012"
            "00" +
                QByteArray(22, ' ') + "000345");
  EXPECT_EQ(n, 69u);

  n = FormatReceiveTotalEnd(b, "A001", kSentAt, 345);
  EXPECT_EQ(Text(b, n),
            "00800900A001VVAN20261216100509000000345"
            "00" +
                QByteArray(983, ' '));
}

// Fields are not padded, so a three-letter code moves VVAN from 12 to 11 and shortens the text by
// one byte to 80.
TEST(ReceiveMessages, ShortStationCodeShiftsTheRestOfTheInquiry) {
  MessageBuffer b{};
  const std::size_t n = FormatListInquiry(b, "A01", kSentAt, "20261216", "20261216", "R");
  EXPECT_EQ(n, 80u);
  EXPECT_EQ(Text(b, n).mid(11, 4), "VVAN");
  EXPECT_EQ(Text(b, n).right(17), "2026121620261216R");
}

TEST(ListMessage, EntriesBecomeGridRows) {
  const QByteArray text =
      ListMessage("06", {Entry('R', "B002", "310", "001"), Entry('E', "B003", "200", "002"),
                         Entry('B', "B004", "250", "003"), Entry('S', "A001", "300", "004"),
                         Entry('A', "A001", "200", "005"), Entry('X', "B005", "300", "006")});
  // Kind letters R, E and B become 수신대기 with 수신, 미수신 and 기수신; S and A become 수신불가 with 송신; an
  // unknown X gives 수신불가 and an empty kind. Business 310 and 300 read 입금, and 200 and 250 read 출금.
  const auto rows = ListMessageRows(text);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 6);
  const QList<std::array<QString, 2>> status_kind = {
      {u"수신대기"_qs, u"수신"_qs}, {u"수신대기"_qs, u"미수신"_qs}, {u"수신대기"_qs, u"기수신"_qs},
      {u"수신불가"_qs, u"송신"_qs}, {u"수신불가"_qs, u"송신"_qs},   {u"수신불가"_qs, QString()}};
  const QStringList business = {u"입금"_qs, u"출금"_qs, u"출금"_qs,
                                u"입금"_qs, u"출금"_qs, u"입금"_qs};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((*rows)[i][0], status_kind[i][0]) << i;
    EXPECT_EQ((*rows)[i][1], status_kind[i][1]) << i;
    EXPECT_EQ((*rows)[i][3], business[i]) << i;
  }
  const ReceiveGridRow& first = (*rows)[0];
  // The remaining columns copy the entry's fields in order: sender, date, the two times, 000042,
  // serial and 0001.
  EXPECT_EQ(first[2], u"B002"_qs);
  EXPECT_EQ(first[4], u"20261201"_qs);
  EXPECT_EQ(first[5], u"093000"_qs);
  EXPECT_EQ(first[6], u"093512"_qs);
  EXPECT_EQ(first[7], u"000042"_qs);
  EXPECT_EQ(first[8], u"001"_qs);
  EXPECT_EQ(first[9], u"0001"_qs);
}

TEST(ListMessage, CountIsBoundedByTheText) {
  // A zero count gives an empty list, not a failure; a count that is not a number gives no value
  // at all, as the last check shows.
  EXPECT_EQ(ListMessageRows(ListMessage("00", {}))->size(), 0);
  // Three announced, two and a half present: the two whole entries are kept.
  QByteArray text =
      ListMessage("03", {Entry('R', "B002", "300", "001"), Entry('R', "B003", "300", "002")}) +
      Entry('R', "B004", "300", "003").left(20);
  EXPECT_EQ(ListMessageRows(text)->size(), 2);
  // A zero byte ends the text even when the buffer goes on.
  text = ListMessage("02", {Entry('R', "B002", "300", "001")});
  text += QByteArray(1, '\0') + Entry('R', "B003", "300", "002");
  EXPECT_EQ(ListMessageRows(text)->size(), 1);
  EXPECT_FALSE(ListMessageRows(ListMessage("0x", {})));
}

TEST(DataRecordsTest, CountsAndRefusals) {
  const QByteArray records(400, 'r');
  struct Case {
    const char* name;
    QByteArray text;
    RecordsRefusal refusal;
    qsizetype count;
  };
  // 7201 messages ignore the count and divide the text length by the record length, rounding down:
  // 400 / 100 = 4 and 399 / 100 = 3. Other types trust the count, which must fit the text (5 x 100
  // > 400 gives PastTheText). The length is checked only when records are expected, and it must be
  // 1 to 149.
  const QList<Case> cases = {
      {"count 03 of 100", DataMessage("0730100", "03", "100", records.left(300)),
       RecordsRefusal::None, 3},
      {"7201 counts what the text holds", DataMessage("0720100", "01", "100", records.left(400)),
       RecordsRefusal::None, 4},
      {"7201 rounds down", DataMessage("0720100", "01", "100", records.left(399)),
       RecordsRefusal::None, 3},
      {"count 00", DataMessage("0730100", "00", "080", {}), RecordsRefusal::None, 0},
      {"count 00 needs no length", DataMessage("0730100", "00", "000", {}), RecordsRefusal::None,
       0},
      {"count 00 with a length not a number", DataMessage("0730100", "00", "   ", records),
       RecordsRefusal::None, 0},
      {"7201 without records needs no length", DataMessage("0720100", "00", "000", {}),
       RecordsRefusal::None, 0},
      {"count 01 of length 000", DataMessage("0730100", "01", "000", records),
       RecordsRefusal::BadRecordLength, 0},
      {"length 149", DataMessage("0730100", "01", "149", QByteArray(149, 'r')),
       RecordsRefusal::None, 1},
      {"length 0", DataMessage("0720100", "01", "000", records), RecordsRefusal::BadRecordLength,
       0},
      {"length 150", DataMessage("0730100", "01", "150", QByteArray(150, 'r')),
       RecordsRefusal::BadRecordLength, 0},
      {"length not a number", DataMessage("0730100", "01", "1x0", records),
       RecordsRefusal::BadRecordLength, 0},
      {"count past the text", DataMessage("0730100", "05", "100", records),
       RecordsRefusal::PastTheText, 0},
      {"count not a number", DataMessage("0730100", " 1", "100", records),
       RecordsRefusal::BadRecordCount, 0},
  };
  for (const Case& c : cases) {
    const DataRecords r = ExtractDataRecords(c.text);
    EXPECT_EQ(r.refusal, c.refusal) << c.name;
    EXPECT_EQ(r.count, c.count) << c.name;
  }
  const QByteArray text = DataMessage("0720100", "01", "100", records.left(400));
  // 64 header bytes plus 400 of records. Record 3 begins at 64 + 3 x 100 = 364 and points into the
  // text itself, not into a copy.
  EXPECT_EQ(text.size(), 464);
  const DataRecords r = ExtractDataRecords(text);
  EXPECT_EQ(r.record(3).size(), 100);
  EXPECT_EQ(r.record(3).data(), text.constData() + 364);
}

TEST(DataRecordsTest, ZeroByteEndsTheText) {
  QByteArray text = DataMessage("0730100", "02", "100", QByteArray(100, 'r'));
  text += QByteArray(1, '\0') + QByteArray(100, 'r');
  // The zero byte cuts the text to 164 bytes, so two records of 100 no longer fit.
  EXPECT_EQ(ExtractDataRecords(text).refusal, RecordsRefusal::PastTheText);
}

}  // namespace
