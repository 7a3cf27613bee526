// Send files as records and blocks, the send flow's messages, trailers and the grid's numbers.
#include "send/number_format.h"
#include "send/send_file_reader.h"
#include "send/send_messages.h"
#include "send/send_trade.h"
#include "send/send_trailer.h"
#include "temp_station.h"

#include <gtest/gtest.h>

using namespace vanlink;

namespace {

// The slot checks below compare Record('Z') with an 80-byte slice, so a default record is 80 bytes
// of one character.
QByteArray Record(char fill, int length = kSendRecordLength) { return QByteArray(length, fill); }

// Builds full records lettered A, B, … and starting again after Z, each followed by end (CRLF by
// default).
QByteArray Lines(int count, QByteArray end = "\r\n") {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += Record(char('A' + i % 26)) + end;
  return bytes;
}

// Reads blocks until one reports file_done or too_long. The 1000-block cap stops a loop that never
// ends.
QList<RecordBlock> CutAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QList<RecordBlock> blocks;
  for (;;) {
    blocks << CutBlock(file);
    if (blocks.last().file_done || blocks.last().too_long || blocks.size() > 1000) return blocks;
  }
}

QByteArray DataArea(const RecordBlock& block) {
  return QByteArray(block.data.data(), block.data.size());
}

}  // namespace

// A block holds up to twelve records, and an exact multiple ends with an empty block: 24 gives 12,
// 12, 0 and 12 gives 12, 0. For contrast, 25 gives 12, 12, 1 and an empty file one 0 block.
TEST(SendBlocks, RecordCountsCutIntoBlocksOfTwelve) {
  struct Case {
    int records;
    QList<int> blocks;
  };
  for (const Case& c : {Case{25, {12, 12, 1}}, Case{24, {12, 12, 0}}, Case{0, {0}},
                        Case{12, {12, 0}}, Case{1, {1}}}) {
    TempStation station;
    station.writeBytes(QStringLiteral("f.dat"), Lines(c.records));
    QList<int> counts;
    for (const RecordBlock& b : CutAll(station.path(QStringLiteral("f.dat")))) counts << b.records;
    EXPECT_EQ(counts, c.blocks) << c.records << " records";
  }
}

// The four lines become four space-padded 80-byte slots. A bare LF ends a line like CRLF, and the
// unterminated last line still counts. The remaining 640 bytes of the 960-byte area are spaces.
TEST(SendBlocks, ShortEmptyAndUnterminatedLinesFillWholeSlots) {
  TempStation station;
  station.writeBytes(QStringLiteral("f.dat"), "short\r\n\r\n" + Record('Z') + "\nlast line");
  const QList<RecordBlock> blocks = CutAll(station.path(QStringLiteral("f.dat")));
  ASSERT_EQ(blocks.size(), 1);
  EXPECT_EQ(blocks[0].records, 4);
  const QByteArray data = DataArea(blocks[0]);
  EXPECT_EQ(data.mid(0, 80), QByteArray("short").leftJustified(80, ' '));
  EXPECT_EQ(data.mid(80, 80), QByteArray(80, ' '));
  EXPECT_EQ(data.mid(160, 80), Record('Z'));
  EXPECT_EQ(data.mid(240, 80), QByteArray("last line").leftJustified(80, ' '));
  EXPECT_EQ(data.mid(320), QByteArray(640, ' '));
}

TEST(SendBlocks, LineOverEightyBytesIsNeverCut) {
  TempStation station;
  station.writeBytes(QStringLiteral("f.dat"), Lines(13) + Record('X', 81) + "\r\n" + Lines(2));
  const SendFileCheck check = CheckSendFile(station.path(QStringLiteral("f.dat")));
  EXPECT_TRUE(check.opened);
  EXPECT_EQ(check.first_long_line, 14);

  const QList<RecordBlock> blocks = CutAll(station.path(QStringLiteral("f.dat")));
  ASSERT_EQ(blocks.size(), 2);
  EXPECT_TRUE(blocks[1].too_long);

  const SendFileCheck fine = [&] {
    station.writeBytes(QStringLiteral("g.dat"), Lines(3) + Record('Y'));
    return CheckSendFile(station.path(QStringLiteral("g.dat")));
  }();
  EXPECT_EQ(fine.records, 4);
  EXPECT_EQ(fine.first_long_line, 0);
  EXPECT_FALSE(CheckSendFile(station.path(QStringLiteral("missing.dat"))).opened);
}

// Three of the requests are 1024 bytes of fields followed by spaces. The data block's 960-byte
// area starts at offset 64, and its NUL at index 959 comes out as a space. The individual end
// message is only 70 bytes, ending in the 25 records as "000025".
TEST(SendMessages, LayoutsOfTheFourRequests) {
  MessageBuffer buffer;
  const SendHeaderFields header{'3', "K001", "BK26", "20261216093000"};

  int n = BuildSendRequest(buffer, header);
  QByteArray text(buffer.data(), n);
  EXPECT_EQ(n, 1024);
  EXPECT_EQ(text.left(42),
            "30700100K001BK2620261216093000000000001"
            "00S");
  EXPECT_EQ(text.mid(42), QByteArray(982, ' '));

  std::array<char, kBlockDataLength> data;
  data.fill(' ');
  data[0] = 'R';
  data[959] = '\0';
  n = BuildDataBlock(buffer, header, 1, 3, data);
  text = QByteArray(buffer.data(), n);
  EXPECT_EQ(n, 1024);
  EXPECT_EQ(text.left(64), "30710100K001BK262026121609300001000000300S080" + QByteArray(19, ' '));
  EXPECT_EQ(text.mid(64), "R" + QByteArray(959, ' '));

  n = BuildIndividualEnd(buffer, "K001", "20261216093000", 3, 25);
  EXPECT_EQ(QByteArray(buffer.data(), n),
            "00800800K001VVAN20261216093000000000003"
            "00S" +
                QByteArray(22, ' ') + "000025");

  n = BuildTotalEnd(buffer, "K001", "20261216093000", 0);
  text = QByteArray(buffer.data(), n);
  EXPECT_EQ(n, 1024);
  EXPECT_EQ(text.left(41),
            "00800900K001VVAN20261216093000000000000"
            "00");
  EXPECT_EQ(text.mid(41), QByteArray(983, ' '));
}

// "K0012345" is cut to "K001", while "K01" is not padded. The following text shifts left, and the
// message is 69 bytes instead of 70.
TEST(SendMessages, CodesAreCutToFourAndNotPadded) {
  MessageBuffer buffer;
  const int n = BuildIndividualEnd(buffer, "K0012345", "20261216093000", 1, 0);
  EXPECT_EQ(QByteArray(buffer.data(), n).mid(8, 8), "K001VVAN");
  const int shorter = BuildIndividualEnd(buffer, "K01", "20261216093000", 1, 0);
  EXPECT_EQ(shorter, 69);
  EXPECT_EQ(QByteArray(buffer.data(), shorter).mid(8, 7), "K01VVAN");
}

// The lookup compares the first two characters, so "011" behaves as "01". A single character or a
// full-width digit is rejected. TradeCodeValue gives -1 for non-digits, and TwoDigitTradeCode pads
// 1 to "01".
TEST(SendTrade, FiveKnownCodesGiveHeaderCharacterAndTables) {
  EXPECT_EQ(TradeKindOf(u"91")->kind_code, '3');
  EXPECT_EQ(TradeKindOf(u"70")->kind_code, '3');
  EXPECT_EQ(TradeKindOf(u"80")->data_table, station::Table::kelmarin);
  EXPECT_EQ(TradeKindOf(u"92")->kind_code, '2');
  EXPECT_EQ(TradeKindOf(u"01")->history_table, station::Table::kouthistory);
  EXPECT_EQ(TradeKindOf(u"011")->kind_code, '2');  // compared on the first two characters
  for (const char16_t* unknown : {u"1", u"02", u"99", u"AB", u"", u"9１"})
    EXPECT_FALSE(TradeKindOf(QStringView(unknown))) << QString::fromUtf16(unknown).toStdString();
  EXPECT_EQ(TradeCodeValue(u"01"), 1);
  EXPECT_EQ(TradeCodeValue(u"55"), 55);
  EXPECT_EQ(TradeCodeValue(u"AB"), -1);
  EXPECT_EQ(TwoDigitTradeCode(1), QStringLiteral("01"));
}

TEST(SendTrailer, NumberedLayout) {
  // 33 | 000012 | 123456789012 | 000003 | 000000001500 | 000009 | 999999999999 | 000004 | ...
  const QByteArray record =
      "33000012123456789012000003000000001500000009999999999999000004000000000777";
  EXPECT_EQ(
      ParseSendTrailer(record, TrailerLayout::Numbered, 1),
      (SendTrailerTotals{"12", "123456789012", "3", "1500", "9", "999999999999", "4", "777"}));
  // With trade 91, the same record gives "0" for the seventh and eighth totals instead of its
  // digits.
  const SendTrailerTotals other = ParseSendTrailer(record, TrailerLayout::Numbered, 91);
  EXPECT_EQ(other[6], "0");
  EXPECT_EQ(other[7], "0");
}

TEST(SendTrailer, LetteredLayoutTakesMiddlePairsCrosswise) {
  QByteArray record = "E" + QByteArray(8, ' ');
  record +=
      "000012"
      "000001234567";  // 9-26: record count 12, total 2
  record +=
      "000005"
      "000000000500";  // 27-44: totals 5, 6
  record +=
      "000003"
      "300000000000";  // 45-62: totals 3, 4
  record +=
      "00007"
      "0000000008";  // 63-77: totals 7, 8
  EXPECT_EQ(ParseSendTrailer(record, TrailerLayout::Lettered, 92),
            (SendTrailerTotals{"10", "1234567", "3", "300000000000", "5", "500", "7", "8"}));
}

// A field reads like a decimal text. Leading spaces and a sign are accepted, reading stops at the
// first non-digit ("12a4" gives 12), and a blank or empty field gives 0. The field is read from
// offset 2 for up to 12 bytes.
TEST(SendTrailer, FieldsAreReadLikeDecimalTexts) {
  struct Case {
    QByteArray field;
    qint64 value;
  };
  for (const Case& c : {Case{"  -0012", -12}, Case{"+7", 7}, Case{"12a4", 12}, Case{"      ", 0},
                        Case{"", 0}, Case{"999999999999", 999999999999}})
    EXPECT_EQ(FieldNumber("xx" + c.field, 2, 12), c.value) << c.field.constData();
  EXPECT_EQ(FieldNumber("33", 20, 6), 0);  // beyond a short record
}

// The numbered layout takes the "33" line and gives "1". The lettered layout takes the "E" line,
// whose zero count gives "-2". A file without a trailer, or no file at all, gives an empty result.
// "1" selects Numbered, while "2" and "" select Lettered.
TEST(SendTrailer, FirstTrailerOfTheFileByLayout) {
  TempStation station;
  station.writeBytes(QStringLiteral("f.dat"),
                     "11header\r\nE000000000000000\r\n33000001000000000100\r\n3300000200");
  const QString path = station.path(QStringLiteral("f.dat"));
  EXPECT_EQ((*ReadSendTrailer(path, TrailerLayout::Numbered, 91))[0], "1");
  EXPECT_EQ((*ReadSendTrailer(path, TrailerLayout::Lettered, 91))[0], "-2");
  station.writeBytes(QStringLiteral("g.dat"), "11header\r\n22data\r\n");
  EXPECT_FALSE(ReadSendTrailer(station.path(QStringLiteral("g.dat")), TrailerLayout::Numbered, 91));
  EXPECT_FALSE(
      ReadSendTrailer(station.path(QStringLiteral("none.dat")), TrailerLayout::Numbered, 91));
  EXPECT_EQ(TrailerLayoutFor("1"), TrailerLayout::Numbered);
  EXPECT_EQ(TrailerLayoutFor("2"), TrailerLayout::Lettered);
  EXPECT_EQ(TrailerLayoutFor(""), TrailerLayout::Lettered);
}

TEST(NumberFormat, GroupsThousandsAndRounds) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{1234567, "1,234,567"}, Case{-500, "-500"}, Case{0, "0"},
                        Case{999, "999"}, Case{1000, "1,000"}, Case{-1234567.5, "-1,234,568"},
                        Case{2.5, "3"}, Case{123456789012.0, "123,456,789,012"}, Case{-0.4, "0"}})
    EXPECT_EQ(FormatGroupedNumber(c.value), QString::fromUtf8(c.text)) << c.value;
}
