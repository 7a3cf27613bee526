// The simulator's plain parts: frame gathering, result files, list entries, the registry, the
// transcript's masking and the command line.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "frame_reader.h"
#include "host_messages.h"
#include "host_options.h"
#include "list_message.h"
#include "result_maker.h"
#include "station_messages.h"
#include "station_registry.h"
#include "transcript.h"

using namespace vanhost;
using Status = StationFrameReader::Status;

namespace {

// Builds a key frame in the shape the reader accepts: the six-character header, the key text, then
// a NUL that ends it. The cases in RefusesWhatIsNoKeyFrame are variations on this shape.
QByteArray KeyFrame(const QByteArray& keyText) { return "S00128" + keyText + '\0'; }

// Builds a block of exactly kBlockSize bytes: the "D01040" header, kPayloadSize fill bytes, then
// NUL padding. Because every block has the same length, the cut offsets in the split-read test
// land at fixed places.
QByteArray Block(char fill) {
  QByteArray block = "D01040" + QByteArray(kPayloadSize, fill);
  return block + QByteArray(kBlockSize - block.size(), '\0');
}

}  // namespace

// Feeds the key frame one byte at a time. Until the terminating NUL arrives, each call must say
// NeedMore and consume nothing. The last read also carries the start of a block, and that start
// must stay behind for takeBlock.
TEST(StationFrameReader, GathersTheKeyFrameByteByByteAndKeepsWhatFollows) {
  StationFrameReader reader;
  const QByteArray bytes = KeyFrame("abc=") + Block('x').left(100);
  // Stops one byte short of the NUL, so no pass of this loop sees a complete frame.
  for (qsizetype i = 0; i < KeyFrame("abc=").size() - 1; ++i) {
    reader.append(bytes.mid(i, 1));
    EXPECT_EQ(reader.takeKeyFrame().status, Status::NeedMore) << i;
  }
  // A merged read: the terminator and the first 100 bytes of a block come in one append.
  reader.append(bytes.mid(KeyFrame("abc=").size() - 1));
  const auto key = reader.takeKeyFrame();
  ASSERT_EQ(key.status, Status::Complete);
  // The key text comes back without its header and without the NUL.
  EXPECT_EQ(key.bytes, "abc=");
  // Only the key frame's bytes were taken; the 100 block bytes are still pending.
  EXPECT_EQ(reader.pendingSize(), 100);
}

// Each input must be Unreadable rather than NeedMore: a block header, a different header, an empty
// key text, and 1100 key bytes with no terminator. The last case shows the reader gives up on an
// overlong key before any NUL arrives.
TEST(StationFrameReader, RefusesWhatIsNoKeyFrame) {
  for (const QByteArray& bytes : {QByteArrayLiteral("D01040"), QByteArrayLiteral("S00129abc"),
                                  QByteArray("S00128\0", 7), "S00128" + QByteArray(1100, 'a')}) {
    StationFrameReader reader;
    reader.append(bytes);
    // Only the first ten bytes go into the failure message, so the 1100-byte case stays readable.
    EXPECT_EQ(reader.takeKeyFrame().status, Status::Unreadable) << bytes.left(10).constData();
  }
}

// Two whole blocks and the first 10 bytes of a third arrive through cuts that match no block edge.
// Exactly the two whole payloads must come out, in order.
TEST(StationFrameReader, CutsBlocksOutOfSplitAndMergedReads) {
  StationFrameReader reader;
  const QByteArray bytes = Block('a') + Block('b') + Block('c').left(10);
  // The cuts are absolute offsets, and each append carries the bytes between the previous cut and
  // this one. The first cut at 3 splits the header itself.
  const QList<qsizetype> cuts{3, 1040, 2000, 5000, bytes.size()};
  QList<QByteArray> payloads;
  qsizetype pos = 0;
  for (const qsizetype cut : cuts) {
    reader.append(bytes.mid(pos, cut - pos));
    pos = cut;
    // Drains after every read, because one read can complete no block, one block, or several.
    for (auto r = reader.takeBlock(); r.status == Status::Complete; r = reader.takeBlock())
      payloads += r.bytes;
  }
  ASSERT_EQ(payloads.size(), 2);
  EXPECT_EQ(payloads[0], QByteArray(kPayloadSize, 'a'));
  EXPECT_EQ(payloads[1], QByteArray(kPayloadSize, 'b'));
  // The 10 trailing bytes of the third block never form a block.
  EXPECT_EQ(reader.takeBlock().status, Status::NeedMore);
}

// A bad start is refused from the header alone: the wrong declared length, a non-digit in the
// length, or a key header. Even the two bytes "X0" are refused, so a wrong first byte is rejected
// before the full header arrives.
TEST(StationFrameReader, RefusesABlockThatDoesNotDeclare1040Bytes) {
  for (const QByteArray& start : {QByteArrayLiteral("D01046"), QByteArrayLiteral("X0"),
                                  QByteArrayLiteral("D0a040"), QByteArrayLiteral("S00128")}) {
    StationFrameReader reader;
    reader.append(start);
    EXPECT_EQ(reader.takeBlock().status, Status::Unreadable) << start.constData();
  }
}

// One account run through both layouts. The two codes are the three characters expected at column
// 39 of a numbered record and at column 68 of a lettered one.
struct ResultCase {
  const char* account;
  bool refused;
  const char* numbered_kind_code;
  const char* lettered_flag_code;
};

class ResultRule : public testing::TestWithParam<ResultCase> {};

// Record 1 is the record that follows the copied first record. Only the numbered file's totals are
// checked, and the refused count must be 1 exactly when the case says refused.
TEST_P(ResultRule, DecidesEachAccountByItsLastDigit) {
  const ResultCase c = GetParam();
  const auto numbered = MakeResultFile(vanhost_test::NumberedFile("92", {{c.account, 1000}}));
  EXPECT_EQ(numbered.records[1].mid(39, 3), c.numbered_kind_code);
  const auto lettered = MakeResultFile(vanhost_test::LetteredFile("91", {{c.account, 1000}}));
  EXPECT_EQ(lettered.records[1].mid(68, 3), c.lettered_flag_code);
  EXPECT_EQ(numbered.totals.refused_count, c.refused ? 1 : 0);
}

// The last digit anywhere in the text decides. 7 is refused (907 / Z07). 8 is accepted as Y00 in
// the lettered layout, and any other digit or no digit at all gives X00. In every accepted case
// the numbered code is 000.
INSTANTIATE_TEST_SUITE_P(
    Accounts, ResultRule,
    testing::Values(ResultCase{"123456789012347", true, "907", "Z07"},
                    ResultCase{"123456789012348", false, "000", "Y00"},
                    ResultCase{"123456789012340", false, "000", "X00"},
                    ResultCase{"123-45-67", true, "907", "Z07"},     // blanks after the digits
                    ResultCase{"1237-000-AB", false, "000", "X00"},  // last digit 0
                    ResultCase{"NOACCOUNT", false, "000", "X00"}));

// The accounts end in 1, 7, 7 and 8. Accepted are 1 and 8: count 2, amount 100 + 400000 = 400100.
// Refused are 7 and 17: count 2, amount 2000 + 30000 = 32000. Each total is written zero-padded
// into the 6- and 12-digit trailer fields.
TEST(ResultMaker, NumberedTrailerAddsUpAtTheImportsPositions) {
  const QList<QByteArray> sent = vanhost_test::NumberedFile("01", {{"1000000000000001", 100},
                                                                   {"1000000000000007", 2000},
                                                                   {"1000000000000017", 30000},
                                                                   {"1000000000000008", 400000}});
  const ResultFile result = MakeResultFile(sent);
  ASSERT_EQ(result.layout, ResultLayout::Numbered);
  const QByteArray trailer = result.records.last();
  EXPECT_EQ(trailer.mid(20, 6), "000002");
  EXPECT_EQ(trailer.mid(26, 12), "000000400100");
  EXPECT_EQ(trailer.mid(38, 6), "000002");
  EXPECT_EQ(trailer.mid(44, 12), "000000032000");
  // Only columns 20 to 55 of the trailer are rewritten. Everything before and after is copied from
  // the sent trailer.
  EXPECT_EQ(trailer.left(20), sent.last().left(20));  // requested count and amount stay
  EXPECT_EQ(trailer.mid(56), sent.last().mid(56));
  EXPECT_EQ(result.records.first(), sent.first());
  // The trailer is left out because its columns from 39 on were checked above. Every other record
  // keeps its first 39 characters and its length of 80.
  for (qsizetype i = 0; i + 1 < sent.size(); ++i) {
    EXPECT_EQ(result.records[i].size(), 80);
    EXPECT_EQ(result.records[i].left(39), sent[i].left(39)) << i;
  }
  // The trade code is read back from the result records, so the layout must keep it where the sent
  // file had it.
  EXPECT_EQ(TradeCode(result.records, result.layout), "01");
}

// The accounts end in 1, 8, 7, 8 and 2. Center-accepted are 1 and 2: 11 + 550000 = 550011.
// Member-accepted are the two ending in 8: 220 + 44000 = 44220. Refused is the one ending in 7:
// 3300. The refused fields are narrower, with 5 and 10 digits.
TEST(ResultMaker, LetteredTrailerSplitsCenterMemberAndRefused) {
  const QList<QByteArray> sent = vanhost_test::LetteredFile("92", {{"100000000000001", 11},
                                                                   {"100000000000008", 220},
                                                                   {"100000000000007", 3300},
                                                                   {"100000000000018", 44000},
                                                                   {"100000000000002", 550000}});
  const ResultFile result = MakeResultFile(sent);
  ASSERT_EQ(result.layout, ResultLayout::Lettered);
  const QByteArray trailer = result.records.last();
  EXPECT_EQ(trailer.mid(27, 6), "000002");  // center accepted
  EXPECT_EQ(trailer.mid(33, 12), "000000550011");
  EXPECT_EQ(trailer.mid(45, 6), "000002");  // member accepted
  EXPECT_EQ(trailer.mid(51, 12), "000000044220");
  EXPECT_EQ(trailer.mid(63, 5), "00001");  // refused
  EXPECT_EQ(trailer.mid(68, 10), "0000003300");
  EXPECT_EQ(trailer.left(27), sent.last().left(27));
  EXPECT_EQ(TradeCode(result.records, result.layout), "92");
  // The totals go in the order center, member, refused, each as a count followed by an amount.
  const ResultTotals expected{2, 550011, 2, 44220, 1, 3300};
  EXPECT_EQ(result.totals, expected);
}

// Input matching neither layout comes back unchanged rather than failing.
TEST(ResultMaker, LeavesAFileOfNeitherLayoutAsSent) {
  const QList<QByteArray> sent{"hello", "world"};
  const ResultFile result = MakeResultFile(sent);
  EXPECT_EQ(result.layout, ResultLayout::Unknown);
  EXPECT_EQ(result.records, sent);
}

// Six entries of station ST01 dated 20261216 unless varied: a sent file, an unfetched result, a
// result fetched twice, an older result, another station's result, and a result pinned to kind X.
// The expected strings list the kind letter of each entry chosen.
TEST(ListMessage, SelectsByKindDateAndStation) {
  auto entry = [](QByteArray role, QByteArray date, int fetched, QByteArray pinned = {},
                  QByteArray station = "ST01") {
    ListEntry e;
    e.station = station;
    e.role = role;
    e.date = date;
    e.fetched = fetched;
    e.pinned_kind = pinned;
    e.serial = "001";
    return e;
  };
  const QList<ListEntry> entries{
      entry("sent", "20261216", 0),
      entry("result", "20261216", 0),
      entry("result", "20261216", 2),
      entry("result", "20261215", 0),
      entry("result", "20261216", 0, {}, "ST02"),
      entry("result", "20261216", 0, "X"),
  };
  // One record count per entry, matched by index.
  const QList<int> counts(entries.size(), 3);
  // Joins the kind letters in the order SelectListed returns them. The start date defaults to the
  // end date, so only 20261216 is in range.
  auto kinds = [&](char listKind, QByteArray from = "20261216") {
    QByteArray out;
    for (const ListedFile& l : SelectListed(entries, counts, "ST01", from, "20261216", listKind))
      out += l.kind;
    return out;
  };
  // The ST02 entry never appears, and the pinned entry appears in every list under its pinned
  // letter.
  EXPECT_EQ(kinds('S'), "SX");
  // Under 'R' both the fetched and the unfetched result are listed, while 'E' takes only fetched
  // == 0 and 'B' only fetched > 0. 'A' joins S, E and B.
  EXPECT_EQ(kinds('R'), "RRX");
  EXPECT_EQ(kinds('E'), "EX");
  EXPECT_EQ(kinds('B'), "BX");
  EXPECT_EQ(kinds('A'), "SEBX");
  // Widening the start date to 20261215 brings in the older unfetched result, so the range
  // includes both ends.
  EXPECT_EQ(kinds('E', "20261215"), "EEX");
}

// Thirty equal entries all come back: equal entries are not merged, and no limit below 30 applies.
TEST(ListMessage, ListsEveryEntry) {
  ListEntry e;
  e.station = "ST01";
  e.role = "result";
  e.date = "20261216";
  const QList<ListEntry> entries(30, e);
  EXPECT_EQ(SelectListed(entries, QList<int>(30, 1), "ST01", "20261216", "20261216", 'R').size(),
            30);
}

// The 41 characters are kind E, sender BK01, business 310, date 20261216, time 101500, done time
// 101502, record count 000025, serial 007 and fetched 0003. Counts are zero-padded to 6 and 4
// digits.
TEST(ListMessage, FormatsTheFieldsTheStationReads) {
  ListedFile l;
  l.kind = 'E';
  l.entry.sender = "BK01";
  l.entry.business = "310";
  l.entry.date = "20261216";
  l.entry.time = "101500";
  l.entry.done_time = "101502";
  l.entry.serial = "007";
  l.entry.fetched = 3;
  l.record_count = 25;
  EXPECT_EQ(FormatListEntry(l), "EBK01310202612161015001015020000250070003");
}

// The data message header is 64 bytes. The timestamp sits at 16–29, the record count "02" at 30,
// the block number 0000003 at 32, the code "00" at 39, 'R' at 41 and the record length 005 at 42.
// Blanks run up to 64, where the records start side by side.
TEST(HostMessages, LaysOutDataMessagesAndTheIndividualEnd) {
  const QDateTime at = QDateTime::fromString(u"20261216101500"_qs, u"yyyyMMddHHmmss"_qs);
  DataMessage m;
  m.kind_code = '2';
  m.type = "0720";
  m.sender = "BK01";
  m.station = "ST01";
  m.block_no = 3;
  m.record_length = 5;
  m.records = {"one  ", "two  "};
  EXPECT_EQ(FormatDataMessage(m, at),
            "20720100BK01ST0120261216101500020000003"
            "00R005" +
                QByteArray(19, ' ') + "one  two  ");
  // The individual end uses the same header with count 00 and the block number at 32. After the 22
  // blanks, the total record count 000025 starts at byte 64.
  EXPECT_EQ(FormatIndividualEnd("ST01", 3, 25, at),
            "00800800VVANST0120261216101500000000003"
            "00R" +
                QByteArray(22, ' ') + "000025");
  // A reply echoes the request's station and block number (4), puts the given code at 39 and
  // letter at 41, and carries no body after the 64 header bytes.
  MessageHeader request = *ReadHeader(vanhost_test::SendFileEnd(4, 40));
  EXPECT_EQ(FormatReply(request, 'S', "0810", "34", at),
            "00810800VVANST0120261216101500000000004"
            "34S" +
                QByteArray(22, ' '));
}

// A plain password seeded in the ini file is accepted. setPassword then writes back to the same
// file, after which only the new password matches and it is stored in hashed form.
TEST(StationRegistry, AcceptsTheSeededPasswordAndStoresChangesHashed) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("registry.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[stations]\r\nST01=LONGPASSWORD\r\n");
  file.close();
  StationRegistry registry(path);
  EXPECT_TRUE(registry.knows("ST01"));
  EXPECT_FALSE(registry.knows("ST02"));
  // The wire field is 10 characters, so only the first 10 of the 12 seeded characters are
  // compared.
  EXPECT_TRUE(registry.passwordMatches("ST01", "LONGPASSWO"));  // the wire carries 10
  EXPECT_FALSE(registry.passwordMatches("ST01", "LONGPASSWX"));

  QString error;
  // Not made of hex digits, so the salt and key written as hex never spell it by chance.
  ASSERT_TRUE(registry.setPassword("ST01", "zebra", &error)) << error.toStdString();
  // The short password matches when padded with blanks to the 10-character field width.
  EXPECT_TRUE(registry.passwordMatches("ST01", "zebra     "));
  EXPECT_FALSE(registry.passwordMatches("ST01", "LONGPASSWO"));
  // Reads the same path again after setPassword, so this sees the rewritten file.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  EXPECT_FALSE(stored.contains("zebra")) << stored.constData();
  EXPECT_TRUE(stored.contains("pbkdf2-sha256$"));
}

// In an opening only bytes 64–73 are starred and the rest stays readable. A password change is
// starred from 64 to its end (20 bytes, two 10-character fields). A list inquiry carries no
// password and passes unchanged.
TEST(Transcript, StarsThePasswordFields) {
  const QByteArray opening = vanhost_test::Opening("secret");
  EXPECT_EQ(Transcript::Masked(opening), opening.left(64) + "**********" + opening.mid(74));
  const QByteArray change = vanhost_test::PasswordChange("secret", "newone");
  EXPECT_EQ(Transcript::Masked(change), change.left(64) + QByteArray(20, '*'));
  const QByteArray list = vanhost_test::ListInquiry("20261216", "20261216", 'A');
  EXPECT_EQ(Transcript::Masked(list), list);
}

namespace {

// Prepends the program name and the required --key and --data, so each case varies only the
// options under test.
std::optional<HostOptions> Parse(const QStringList& options, QString* error) {
  return ParseHostOptions(
      QStringList{QStringLiteral("vanhost"), QStringLiteral("--key"), QStringLiteral("k.pem"),
                  QStringLiteral("--data"), QStringLiteral("d")} +
          options,
      error);
}

}  // namespace

// A station value splits at its first colon, so "pa:ss" stays whole as the password. A non-ASCII
// password is kept as its CP949 bytes, and --split becomes a list of sizes.
TEST(HostOptions, ReadsEveryOption) {
  QString error;
  const auto o = Parse({u"--listen"_qs,
                        u"127.0.0.2"_qs,
                        u"--port"_qs,
                        u"4000"_qs,
                        u"--station"_qs,
                        u"ST01:pa:ss"_qs,
                        u"--station"_qs,
                        u"ST02:암호"_qs,
                        u"--data-type"_qs,
                        u"0720"_qs,
                        u"--refuse-key"_qs,
                        u"--silent-at"_qs,
                        u"1"_qs,
                        u"--refuse-at"_qs,
                        u"2"_qs,
                        u"--refuse-code"_qs,
                        u"55"_qs,
                        u"--corrupt-at"_qs,
                        u"3"_qs,
                        u"--drop-at"_qs,
                        u"4"_qs,
                        u"--merge-at"_qs,
                        u"5"_qs,
                        u"--split"_qs,
                        u"500,400,146"_qs,
                        u"--split-delay"_qs,
                        u"0"_qs},
                       &error);
  ASSERT_TRUE(o) << error.toStdString();
  EXPECT_EQ(o->address, QHostAddress(u"127.0.0.2"_qs));
  EXPECT_EQ(o->port, 4000);
  ASSERT_EQ(o->stations.size(), 2);
  EXPECT_EQ(o->stations[0].password, "pa:ss");
  EXPECT_EQ(o->stations[1].password, "\xbe\xcf\xc8\xa3");  // CP949, as it travels
  EXPECT_EQ(o->data_message_type, "0720");
  const FaultOptions& f = o->faults;
  EXPECT_TRUE(f.refuse_key);
  EXPECT_EQ(std::tie(f.silent_at, f.refuse_at, f.corrupt_at, f.drop_at, f.merge_at),
            std::make_tuple(1, 2, 3, 4, 5));
  EXPECT_EQ(f.refuse_code, "55");
  EXPECT_EQ(f.split_sizes, (QList<int>{500, 400, 146}));
  EXPECT_EQ(f.split_delay_ms, 0);
}

// Refused values: a port beyond 16 bits, the name localhost instead of a numeric address, a
// station with no password, data type 0740, a request number 0, a one-digit refuse code, an empty
// split size, and a negative delay. Each refusal must also fill in the error text.
TEST(HostOptions, RefusesValuesItCannotUse) {
  for (const QStringList& options :
       {QStringList{u"--port"_qs, u"70000"_qs}, QStringList{u"--listen"_qs, u"localhost"_qs},
        QStringList{u"--station"_qs, u"ST01"_qs}, QStringList{u"--data-type"_qs, u"0740"_qs},
        QStringList{u"--silent-at"_qs, u"0"_qs}, QStringList{u"--refuse-code"_qs, u"5"_qs},
        QStringList{u"--split"_qs, u"500,,146"_qs}, QStringList{u"--split-delay"_qs, u"-1"_qs}}) {
    QString error;
    EXPECT_FALSE(Parse(options, &error)) << options.join(u' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  QString error;
  // --key is required even when --data is given.
  EXPECT_FALSE(ParseHostOptions({u"vanhost"_qs, u"--data"_qs, u"d"_qs}, &error));  // no key
}
