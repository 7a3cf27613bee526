// What the host answers, message by message, without sockets: opening and password change,
// the send flow's storing, lists and serving result files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "host_conversation.h"
#include "station_messages.h"

using namespace vanhost;
using namespace vanhost_test;

namespace {

// A host reply carries its two-character result code at offset 39.
QByteArray Code(const QByteArray& reply) { return reply.mid(39, 2); }

class Conversation : public testing::Test {
 protected:
  void SetUp() override {
    // The registry knows one station, ST01, with password "pass".
    writeFile(QStringLiteral("registry.ini"), "[stations]\r\nST01=pass\r\n");
    ASSERT_TRUE(transcript_.open(dir_.filePath(QStringLiteral("transcript.txt")), nullptr));
    restart();
  }

  // Each restart builds a fresh host over the same folder, registry and transcript, so stored
  // files and logged faults carry over. dataType picks the message type of served files: 0730 by
  // default, 0720 in one test.
  void restart(QByteArray dataType = "0730") {
    host_.emplace(ConversationSettings{dataType},
                  StationRegistry(dir_.filePath(QStringLiteral("registry.ini"))),
                  EntryStore(dir_.path()), transcript_);
  }

  void writeFile(const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(dir_.filePath(relative)).absolutePath());
    QFile file(dir_.filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QByteArray readFile(const QString& relative) const {
    QFile file(dir_.filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QByteArray only(const QByteArray& text) {
    // Every step is expected to give exactly one reply and keep the connection open; with no reply
    // it returns empty bytes.
    const ConversationStep step = host_->handle(text);
    EXPECT_FALSE(step.close);
    EXPECT_EQ(step.replies.size(), 1) << text.left(41).constData();
    return step.replies.value(0);
  }

  void open() { ASSERT_EQ(Code(only(Opening("pass"))), "00"); }

  // A result entry as a test seeds it.
  void seed(const QString& id, const QByteArray& keys, const QByteArray& records) {
    writeFile(QStringLiteral("files/%1.dat").arg(id), records);
    // The entry points at its data file and belongs to ST01; `keys` add sender, business, date,
    // serial and so on.
    writeFile(QStringLiteral("entries/%1.ini").arg(id),
              "[entry]\r\nstation=ST01\r\nfile=files/" + id.toUtf8() + ".dat\r\n" + keys);
  }

  // Fetches a file and returns its records as the station writes them.
  QList<QByteArray> fetch(char kind, const QByteArray& sender, const QByteArray& serial,
                          QList<QByteArray>* messages = nullptr) {
    QList<QByteArray> records;
    QByteArray message = only(ReceiveRequest(kind, sender, kToday, serial));
    EXPECT_EQ(message[41], 'R');
    // The loop acknowledges each data message until a reply fails or is the 0800800 end message.
    while (Code(message) == "00" && message.mid(1, 7) != "0800800") {
      if (messages) *messages += message;
      // Record length sits at 42–44. A 7201 message gets its count from its size: 64 + 3·5 bytes
      // with length 005 gives (79 − 64) / 5 = 3. Others carry the count at 30–31.
      const int length = message.mid(42, 3).toInt();
      const int n =
          message.mid(2, 4) == "7201" ? (message.size() - 64) / length : message.mid(30, 2).toInt();
      for (int i = 0; i < n; ++i) records += message.mid(64 + i * length, length);
      message = only(ReceiveAcknowledgement(kind, sender));
    }
    EXPECT_EQ(message.mid(1, 7), "0800800");
    return records;
  }

  QByteArray transcript() const { return readFile(QStringLiteral("transcript.txt")); }

  QTemporaryDir dir_;
  Transcript transcript_;
  std::optional<HostConversation> host_;
};

TEST_F(Conversation, OpensOnlyForAKnownStationWithItsPassword) {
  struct Case {
    QByteArray password, station, code;
  };
  for (const Case& c : {Case{"wrong", "ST01", "11"}, Case{"pass", "ST09", "10"},
                        Case{"pass      x", "ST01", "00"}, Case{"pass", "ST01", "00"}}) {
    const QByteArray reply = only(Opening(c.password, c.station));
    // The reply echoes the station after 00810100VVAN, even an unknown one.
    EXPECT_EQ(reply.left(16), "00810100VVAN" + c.station);
    EXPECT_EQ(Code(reply), c.code) << c.password.constData();
  }
}

TEST_F(Conversation, RefusesRequestsBeforeTheOpening) {
  EXPECT_EQ(Code(only(PasswordChange("pass", "new"))), "12");
  EXPECT_EQ(Code(only(ListInquiry(kToday, kToday, 'A'))), "12");
  EXPECT_EQ(Code(only(SendRequest('3'))), "12");
  EXPECT_EQ(Code(only(ReceiveRequest('3', kBank, kToday, "001"))), "12");
  // A failed opening (11) leaves the conversation unopened, so requests still get 12.
  EXPECT_EQ(Code(only(Opening("wrong"))), "11");
  EXPECT_EQ(Code(only(ListInquiry(kToday, kToday, 'A'))), "12");
}

TEST_F(Conversation, PasswordChangeReplacesThePassword) {
  open();
  // A wrong old password gives 11; an empty new one gives 13.
  EXPECT_EQ(Code(only(PasswordChange("other", "next"))), "11");
  EXPECT_EQ(Code(only(PasswordChange("pass", ""))), "13");
  const QByteArray reply = only(PasswordChange("pass", "next"));
  EXPECT_EQ(reply.left(8), "30310100");
  EXPECT_EQ(Code(reply), "00");
  EXPECT_EQ(Code(only(Opening("pass"))), "11");
  EXPECT_EQ(Code(only(Opening("next"))), "00");
  // Only the first ten characters of a twelve-character password are kept, so opening with those
  // ten succeeds.
  EXPECT_EQ(Code(only(PasswordChange("next", "twelve-chars"))), "00");
  EXPECT_EQ(Code(only(Opening("twelve-cha"))), "00");
  // The new password is not written to registry.ini as plain text.
  EXPECT_FALSE(readFile(QStringLiteral("registry.ini")).contains("next"));
}

TEST_F(Conversation, StoresASentFileAndMakesItsResult) {
  open();
  QList<std::pair<QByteArray, qint64>> accounts;
  for (int i = 0; i < 23; ++i)  // 25 records with header and trailer: blocks of 12, 12, 1
    accounts += {"10000000000000" + QByteArray::number(10 + i), 1000 + i};
  const QList<QByteArray> file = NumberedFile("92", accounts);
  EXPECT_EQ(Code(only(SendRequest('2'))), "00");
  const QList<QByteArray> blocks = DataBlocks('2', file);
  ASSERT_EQ(blocks.size(), 3);
  for (const QByteArray& block : blocks) {
    const QByteArray reply = only(block);
    EXPECT_EQ(reply.left(16), "20720100BK01ST01");
    EXPECT_EQ(Code(reply), "00");
  }
  // Three blocks and 25 records, matching what was sent.
  EXPECT_EQ(Code(only(SendFileEnd(3, 25))), "00");
  EXPECT_EQ(Code(only(TotalEnd(3))), "00");

  // Files are stored under station and date, named by file type and serial.
  const QByteArray stem = "files/ST01/20261216/92-001";
  QByteArray expectedSent;
  for (const QByteArray& r : file) expectedSent += r + "\r\n";
  EXPECT_EQ(readFile(QString::fromLatin1(stem + "-sent.dat")), expectedSent);
  const QList<QByteArray> result =
      readFile(QString::fromLatin1(stem + "-result.dat")).split('\n').mid(0, 25);
  // Index 8 is the ninth record: the header is 0, so it is account i = 7, number ...17, refused
  // with 907.
  EXPECT_EQ(result[8].mid(39, 3), "907");  // account ...17
  EXPECT_EQ(result[9].mid(39, 3), "000");

  const ConversationStep list = host_->handle(ListInquiry(kToday, kToday, 'A'));
  ASSERT_EQ(list.replies.size(), 2);
  // Two listed entries: the result file the host made from BK01 (E) and the stored sent file from
  // ST01 (S).
  EXPECT_EQ(list.replies[1].mid(30, 2), "02");
  EXPECT_EQ(list.replies[1].mid(64, 82),
            "EBK01200202612161015001015000000250010000"
            "SST01200202612161015001015000000250010000");
}

TEST_F(Conversation, SendsAnEmptyFileAsOneEmptyBlock) {
  open();
  only(SendRequest('3'));
  // An empty file is one block with no records, ended with one block and zero records.
  EXPECT_EQ(Code(only(DataBlock('3', 1, {}))), "00");
  EXPECT_EQ(Code(only(SendFileEnd(1, 0))), "00");
  const auto listed = host_->handle(ListInquiry(kToday, kToday, 'S')).replies;
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[1].mid(64, 8), "SST01300");
}

TEST_F(Conversation, RefusesBlocksOutOfTurnAndCountsThatDiffer) {
  open();
  // A block before a send request gives 30, the wrong block number 31, and an end before any block
  // 30.
  EXPECT_EQ(Code(only(DataBlock('3', 1, {"x"}))), "30");
  only(SendRequest('3'));
  EXPECT_EQ(Code(only(DataBlock('3', 2, {"x"}))), "31");
  EXPECT_EQ(Code(only(SendFileEnd(0, 0))), "30");
  EXPECT_EQ(Code(only(DataBlock('3', 1, {"x", "y"}))), "00");
  // Mismatched end counts get 34, yet the file is stored and the fault logged.
  EXPECT_EQ(Code(only(SendFileEnd(1, 3))), "34");  // stored all the same
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("files/ST01/20261216/00-001-sent.dat"))));
  EXPECT_TRUE(transcript().contains("FAULT individual end counts"));
}

TEST_F(Conversation, KeepsTheRecordsOfAFileCutOffByTheConnection) {
  open();
  only(SendRequest('3'));
  QList<QByteArray> twelve(12, "record");
  only(DataBlock('3', 1, twelve));
  // Ending the connection mid-file moves the received records into incomplete/ instead of dropping
  // them.
  host_->connectionEnded();
  const QStringList kept = QDir(dir_.filePath(QStringLiteral("incomplete"))).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readFile(QStringLiteral("incomplete/") + kept[0]).count("record"), 12);
  EXPECT_TRUE(transcript().contains("FAULT connection ended in the middle of a send file"));
}

TEST_F(Conversation, AnswersAnEmptyListWithARefusalAndNoListMessage) {
  open();
  // An empty list gets one 0061 reply with code 20 and no list message; an unknown kind Q gets 15.
  const ConversationStep step = host_->handle(ListInquiry(kToday, kToday, 'R'));
  ASSERT_EQ(step.replies.size(), 1);
  EXPECT_EQ(step.replies[0].left(8), "00610100");
  EXPECT_EQ(Code(step.replies[0]), "20");
  EXPECT_EQ(Code(only(ListInquiry(kToday, kToday, 'Q'))), "15");
}

TEST_F(Conversation, ServesASeededFileAndCountsTheFetch) {
  QByteArray records;
  for (int i = 0; i < 20; ++i)
    records += "REC" + QByteArray::number(i).rightJustified(97, '.') + "\n";
  seed(QStringLiteral("long"),
       "sender=BK02\r\nbusiness=310\r\ndate=20261216\r\ntime=090000\r\ndone=090100\r\n"
       "serial=005\r\n",
       records);
  open();
  ASSERT_EQ(host_->handle(ListInquiry(kToday, kToday, 'E')).replies.size(), 2);
  EXPECT_EQ(host_->handle(ListAcknowledgement()).replies.size(), 0);

  QList<QByteArray> messages;
  const QList<QByteArray> got = fetch('3', "BK02", "005", &messages);
  ASSERT_EQ(got.size(), 20);
  EXPECT_EQ(got[19], "REC" + QByteArray::number(19).rightJustified(97, '.'));
  // Records go nine to a message: 9 + 9 + 2. Offset 30 holds the count and block number
  // (09/0000001, then 02/0000003), and 42–44 the length 100.
  ASSERT_EQ(messages.size(), 3);
  EXPECT_EQ(messages[0].left(16), "30730100BK02ST01");
  EXPECT_EQ(messages[0].mid(30, 15),
            "090000001"
            "00R100");
  EXPECT_EQ(messages[2].mid(30, 9), "020000003");

  // A late end answer gets no reply. Afterwards the file is gone from the E list (code 20) and is
  // listed as fetched under B.
  const ConversationStep late = host_->handle(EndAnswer("BK02", 3, 20));
  EXPECT_TRUE(late.replies.isEmpty());
  EXPECT_EQ(Code(only(ListInquiry(kToday, kToday, 'E'))), "20");
  const auto fetched = host_->handle(ListInquiry(kToday, kToday, 'B')).replies;
  ASSERT_EQ(fetched.size(), 2);
  EXPECT_EQ(fetched[1].mid(64, 41), "BBK02310202612160900000901000000200050001");
  host_->handle(ListAcknowledgement());
  host_->connectionEnded();
  // The whole flow, ending with the list acknowledgement, logs no fault.
  EXPECT_FALSE(transcript().contains("FAULT"));
}

TEST_F(Conversation, ServesType0720MessagesWhoseLengthGivesTheCount) {
  seed(QStringLiteral("short"), "sender=BK01\r\nbusiness=200\r\ndate=20261216\r\nserial=001\r\n",
       "one\r\ntwo\r\nthree\r\n");
  restart("0720");
  open();
  const QByteArray first = only(ReceiveRequest('2', kBank, kToday, "001"));
  EXPECT_EQ(first.mid(1, 7), "0720100");
  // Records are padded to length 005, and the count comes only from the message size.
  EXPECT_EQ(first.size(), 64 + 3 * 5);
  EXPECT_EQ(first.mid(42, 3), "005");
  EXPECT_EQ(first.mid(64), "one  two  three");
}

TEST_F(Conversation, TakesTheIndividualEndAnswerAfterTheNextRequest) {
  seed(QStringLiteral("a"), "sender=BK01\r\nbusiness=300\r\ndate=20261216\r\nserial=001\r\n",
       "first\r\n");
  seed(QStringLiteral("b"), "sender=BK02\r\nbusiness=300\r\ndate=20261216\r\nserial=001\r\n",
       "second\r\n");
  open();
  EXPECT_EQ(fetch('3', "BK01", "001"), QList<QByteArray>{"first"});
  // the next request overtakes the answer to the individual end, and so does the total end
  EXPECT_EQ(fetch('3', "BK02", "001"), QList<QByteArray>{"second"});
  // BK01's answer arrives after BK02's fetch and is taken without a reply.
  EXPECT_TRUE(host_->handle(EndAnswer("BK01", 1, 1)).replies.isEmpty());
  EXPECT_EQ(Code(only(TotalEnd(1))), "00");
  // Only one record was sent, so an answer with count 2 is logged as a fault.
  EXPECT_TRUE(host_->handle(EndAnswer("BK02", 1, 2)).replies.isEmpty());  // wrong count
  EXPECT_TRUE(transcript().contains("FAULT individual-end answer BK02/1/000002"));
}

TEST_F(Conversation, ReportsAnIndividualEndNeverAnswered) {
  seed(QStringLiteral("a"), "sender=BK01\r\nbusiness=300\r\ndate=20261216\r\nserial=001\r\n",
       "first\r\n");
  open();
  fetch('3', "BK01", "001");
  host_->connectionEnded();
  // A fetched file whose end is never answered is reported when the connection ends.
  EXPECT_TRUE(transcript().contains("FAULT no answer to the individual end of a file from BK01"));
}

TEST_F(Conversation, RefusesRequestsForFilesItDoesNotHold) {
  seed(QStringLiteral("a"), "sender=BK01\r\nbusiness=300\r\ndate=20261216\r\nserial=001\r\n",
       "first\r\n");
  seed(QStringLiteral("s"),
       "role=sent\r\nsender=ST01\r\nbusiness=300\r\ndate=20261216\r\nserial=002\r\n", "mine\r\n");
  open();
  // An unknown sender gives 21, as does the station's own sent file. A held file asked with the
  // wrong kind gives 23, and an acknowledgement with no fetch under way gives 30.
  EXPECT_EQ(Code(only(ReceiveRequest('3', "BK09", kToday, "001"))), "21");
  EXPECT_EQ(Code(only(ReceiveRequest('3', "ST01", kToday, "002"))), "21");
  EXPECT_EQ(Code(only(ReceiveRequest('2', "BK01", kToday, "001"))), "23");
  EXPECT_EQ(Code(only(ReceiveAcknowledgement('3', "BK01"))), "30");
}

TEST_F(Conversation, AnswersARefusedRequestWithTheGivenCodeOnly) {
  // With a refusal code passed in, the host answers that code alone and does not open.
  const ConversationStep refused = host_->handle(Opening("pass"), QByteArrayLiteral("77"));
  ASSERT_EQ(refused.replies.size(), 1);
  EXPECT_EQ(Code(refused.replies[0]), "77");
  EXPECT_EQ(Code(only(ListInquiry(kToday, kToday, 'A'))), "12");  // still not open
}

TEST_F(Conversation, RefusesAMessageNotOfItsLength) {
  // A message one character too long or too short gets 33.
  EXPECT_EQ(Code(only(Opening("pass") + " ")), "33");
  open();
  EXPECT_EQ(Code(only(ListInquiry(kToday, kToday, 'A').chopped(1))), "33");
  EXPECT_EQ(Code(only(SendRequest('3').chopped(1))), "33");  // a data area cut at a zero byte
  // A cut list acknowledgement gets no reply; only the transcript records it, with its header and
  // length.
  EXPECT_TRUE(host_->handle(ListAcknowledgement().left(64)).replies.isEmpty());
  EXPECT_TRUE(transcript().contains("FAULT 00620100 message of 64 characters"));
}

TEST_F(Conversation, ClosesOnAMessageItDoesNotKnow) {
  // Unknown types and a non-digit in the time field both close the connection without a reply.
  for (const QByteArray& text :
       {QByteArrayLiteral("garbage"), QByteArray("09990100ST01VVAN" + kNow + "00000000100"),
        QByteArray("00800100ST01VVAN2026121610150x00000000100")}) {
    const ConversationStep step = host_->handle(text);
    EXPECT_TRUE(step.close) << text.constData();
    EXPECT_TRUE(step.replies.isEmpty());
  }
  EXPECT_TRUE(transcript().contains("FAULT message not understood"));
}

}  // namespace
