// The simulator program over loopback TCP, driven by a test station with the station's cipher
// library: whole send and receive conversations with split and merged reads, every fault
// option as the station sees it, and garbage.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <memory>
#include <optional>

#include "cipher_fixture.h"
#include "host_process.h"
#include "station_client.h"
#include "station_messages.h"
#include "temp_station.h"

using namespace vanhost_test;

namespace {

// The reply code sits at bytes 39–40 of the 64-byte header.
QByteArray Code(const QByteArray& reply) { return reply.mid(39, 2); }

class HostOverTcp : public testing::Test {
 protected:
  void SetUp() override {
    InstallCipher(station_, &key_file_);
    data_dir_ = station_.path(QStringLiteral("host"));
    ASSERT_TRUE(QDir().mkpath(data_dir_));
  }

  // emplace destroys any host already held, which stops its process before the new one starts.
  // ST01:pass is always registered, and further --station options add more stations.
  void startHost(const QStringList& options = {}) {
    host_.emplace(key_file_, data_dir_);
    ASSERT_TRUE(host_->start(QStringList{QStringLiteral("--station"), QStringLiteral("ST01:pass")} +
                             options));
  }

  // Uses EXPECT because it must return a value; a failed load or connect is reported and shows up
  // in later checks.
  std::unique_ptr<StationClient> connectStation() {
    auto client = std::make_unique<StationClient>(station_.path(QStringLiteral("libVRRsaSeed.so")));
    EXPECT_TRUE(client->loaded());
    EXPECT_TRUE(client->connectTo(host_->port()));
    return client;
  }

  // Connected, with the key accepted.
  std::unique_ptr<StationClient> linked(const QList<int>& keyPieces = {}) {
    auto client = connectStation();
    client->write(client->keyFrame(), keyPieces);
    // Bytes 6–7 of the key reply read OK or NO.
    EXPECT_EQ(client->keyReply().mid(6, 2), "OK");
    return client;
  }

  // Returns an empty array when nothing arrives, so Code yields an empty code and the comparison
  // fails instead of the test stopping.
  QByteArray ask(StationClient& client, const QByteArray& text) {
    client.send(text);
    const std::optional<QByteArray> reply = client.receive();
    EXPECT_TRUE(reply.has_value()) << text.left(41).constData();
    return reply.value_or(QByteArray());
  }

  // Writes the data file, then an entry ini for ST01 that names it, followed by the given keys.
  void seed(const QString& id, const QByteArray& keys, const QByteArray& records) {
    writeFile(QStringLiteral("files/%1.dat").arg(id), records);
    writeFile(QStringLiteral("entries/%1.ini").arg(id),
              "[entry]\r\nstation=ST01\r\nfile=files/" + id.toUtf8() + ".dat\r\n" + keys);
  }

  void writeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = data_dir_ + u'/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QByteArray readFile(const QString& relative) const {
    QFile file(data_dir_ + u'/' + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QList<QByteArray> linesStarting(const QByteArray& start) const {
    QList<QByteArray> out;
    for (const QByteArray& line : host_->transcript()) {
      if (line.startsWith(start)) out += line;
    }
    return out;
  }

  // Receives data messages, acknowledging each, up to the individual end; returns the records.
  QList<QByteArray> fetchRest(StationClient& client, QByteArray message, const QByteArray& sender) {
    QList<QByteArray> records;
    while (message.mid(1, 7) != "0800800") {
      EXPECT_EQ(Code(message), "00");
      if (Code(message) != "00") return records;
      const int length = message.mid(42, 3).toInt();
      for (int i = 0; i < message.mid(30, 2).toInt(); ++i)
        records += message.mid(64 + i * length, length);
      message = ask(client, ReceiveAcknowledgement('3', sender));
    }
    return records;
  }

  TempStation station_;
  QString key_file_;
  QString data_dir_;
  std::optional<HostProcess> host_;
};

// The host writes each reply in pieces of 500, 400 and 146 bytes. The station sends its key in
// pieces of 1, 5 and 100, and each block in pieces of 1000 and 2000.
TEST_F(HostOverTcp, CarriesAWholeSendConversationInSplitReads) {
  startHost({QStringLiteral("--split"), QStringLiteral("500,400,146")});
  auto station = linked({1, 5, 100});  // the key frame arrives in pieces as well
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
  EXPECT_EQ(Code(ask(*station, PasswordChange("pass", "newpass"))), "00");

  QList<std::pair<QByteArray, qint64>> accounts;
  for (int i = 0; i < 22; ++i) accounts += {"20000000000000" + QByteArray::number(10 + i), 5000};
  // 22 accounts plus two more records make 24, sent as three blocks.
  const QList<QByteArray> file = NumberedFile("91", accounts);  // 24 records: 12, 12 and 0
  EXPECT_EQ(Code(ask(*station, SendRequest('3'))), "00");
  for (const QByteArray& block : DataBlocks('3', file)) {
    station->write(station->block(block), {1000, 2000});
    const std::optional<QByteArray> reply = station->receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(Code(*reply), "00");
  }
  EXPECT_EQ(Code(ask(*station, SendFileEnd(3, 24))), "00");
  EXPECT_EQ(Code(ask(*station, TotalEnd(3))), "00");
  station->close();
  ASSERT_TRUE(host_->waitForLine("CLOSE"));

  // Each kept record ends in CRLF, so 24 line ends means 24 records.
  EXPECT_EQ(readFile(QStringLiteral("files/ST01/20261216/91-001-sent.dat")).count("\r\n"), 24);
  const QByteArray result = readFile(QStringLiteral("files/ST01/20261216/91-001-result.dat"));
  EXPECT_EQ(result.split('\n')[8].mid(39, 3), "907");  // account ...17
  const QList<QByteArray> c2s = linesStarting("C2S ");
  // Eight requests went out: opening, password change, send request, three blocks, file end and
  // total end. One reply is logged for each.
  ASSERT_EQ(c2s.size(), 8);
  // The opening's password field is starred in the transcript, and the new password never appears
  // in it.
  EXPECT_EQ(c2s[0], "C2S " + Opening("pass").left(64) + "**********0000000001");
  EXPECT_FALSE(host_->transcript().join('\n').contains("newpass"));
  EXPECT_EQ(linesStarting("S2C ").size(), 8);
  EXPECT_TRUE(linesStarting("FAULT").isEmpty());
  EXPECT_TRUE(linesStarting("UNREADABLE").isEmpty());
}

TEST_F(HostOverTcp, CarriesAWholeReceiveConversationWithLateAnswers) {
  QByteArray hundreds;
  for (int i = 0; i < 10; ++i) hundreds += QByteArray(100, char('a' + i)) + "\r\n";
  seed(QStringLiteral("first"),
       "sender=BK01\r\nbusiness=300\r\ndate=20261216\r\ntime=090000\r\ndone=090001\r\n"
       "serial=007\r\n",
       hundreds);
  seed(QStringLiteral("second"),
       "sender=BK02\r\nbusiness=300\r\ndate=20261216\r\ntime=091000\r\ndone=091001\r\n"
       "serial=007\r\n",
       "one\r\ntwo\r\n");
  startHost({QStringLiteral("--merge-at"), QStringLiteral("2")});
  auto station = linked();
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");

  // An inquiry is answered by two messages: the reply, then the list.
  station->send(ListInquiry(kToday, kToday, 'E'));
  const std::optional<QByteArray> listReply = station->receive();
  const std::optional<QByteArray> list = station->receive();
  ASSERT_TRUE(listReply && list);
  EXPECT_EQ(listReply->left(8), "00610100");
  EXPECT_EQ(Code(*listReply), "00");
  EXPECT_EQ(list->mid(30, 2), "02");
  // Two 41-character entries of kind E. The first has a record count of 10, serial 007 and fetched
  // 0000.
  EXPECT_EQ(list->mid(64, 82),
            "EBK01300202612160900000900010000100070000"
            "EBK02300202612160910000910010000020070000");
  // Sent without waiting for a reply: the next message read is taken as the answer to the receive
  // request.
  station->send(ListAcknowledgement());

  const QList<QByteArray> first =
      fetchRest(*station, ask(*station, ReceiveRequest('3', "BK01", kToday, "007")), "BK01");
  // Ten 100-byte records come back without their CRLF, in order.
  ASSERT_EQ(first.size(), 10);
  EXPECT_EQ(first[9], QByteArray(100, 'j'));
  // the answer to the individual end is sealed first but leaves after the next request, here
  // in the same write
  const QByteArray firstAnswer = station->block(EndAnswer("BK01", 2, 10));
  station->write(station->block(ReceiveRequest('3', "BK02", kToday, "007")) + firstAnswer);
  const std::optional<QByteArray> reply = station->receive();
  ASSERT_TRUE(reply);
  // Byte 41 reads 'R', as in a data message.
  EXPECT_EQ(reply->at(41), 'R');
  EXPECT_EQ(fetchRest(*station, *reply, "BK02"), (QList<QByteArray>{"one", "two"}));
  // Sealed now but sent only after the total end and a pause, so the host must accept a late
  // answer.
  const QByteArray secondAnswer = station->block(EndAnswer("BK02", 1, 2));
  EXPECT_EQ(Code(ask(*station, TotalEnd(2))), "00");
  QThread::msleep(300);
  station->write(secondAnswer);
  station->close();
  ASSERT_TRUE(host_->waitForLine("CLOSE"));

  EXPECT_TRUE(linesStarting("FAULT").isEmpty()) << host_->transcript().join('\n').constData();
  // Each entry gets fetched=1 once its file was fully taken and answered.
  EXPECT_TRUE(readFile(QStringLiteral("entries/first.ini")).contains("fetched=1"));
  EXPECT_TRUE(readFile(QStringLiteral("entries/second.ini")).contains("fetched=1"));
}

TEST_F(HostOverTcp, RefusesTheKeyWhenTold) {
  startHost({QStringLiteral("--refuse-key")});
  auto station = connectStation();
  station->write(station->keyFrame());
  const QByteArray reply = station->keyReply();
  // At least 8 bytes, so the NO at bytes 6–7 is really there.
  EXPECT_GE(reply.size(), 8);
  EXPECT_EQ(reply.mid(6, 2), "NO");
  EXPECT_TRUE(host_->waitForLine("KEY refused on purpose"));
}

// Only the first request goes unanswered within 1.5 s. The repeated opening, the second request,
// is answered.
TEST_F(HostOverTcp, StaysSilentAtTheChosenRequestOnly) {
  startHost({QStringLiteral("--silent-at"), QStringLiteral("1")});
  auto station = linked();
  station->send(Opening("pass"));
  EXPECT_FALSE(station->receive(1500));
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
}

// Requests are counted from 1 after the key: the opening is 1 and the list inquiry is 2. The
// refused reply keeps the list reply's type with code 55.
TEST_F(HostOverTcp, RefusesTheChosenRequestWithTheGivenCode) {
  startHost({QStringLiteral("--refuse-at"), QStringLiteral("2"), QStringLiteral("--refuse-code"),
             QStringLiteral("55")});
  auto station = linked();
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
  const QByteArray reply = ask(*station, ListInquiry(kToday, kToday, 'A'));
  EXPECT_EQ(reply.left(8), "00610100");
  EXPECT_EQ(Code(reply), "55");
  EXPECT_FALSE(station->receive(1000));  // no list message follows
}

TEST_F(HostOverTcp, CorruptsTheChosenReply) {
  startHost({QStringLiteral("--corrupt-at"), QStringLiteral("1")});
  auto station = linked();
  station->send(Opening("pass"));
  ASSERT_TRUE(station->receive());
  // A reply arrives but does not decrypt.
  EXPECT_TRUE(station->lastDecryptFailed());
}

TEST_F(HostOverTcp, DropsTheConnectionAtTheChosenRequest) {
  startHost({QStringLiteral("--drop-at"), QStringLiteral("2")});
  auto station = linked();
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
  station->send(ListInquiry(kToday, kToday, 'A'));
  // The host closes at the second request and logs the request number.
  EXPECT_TRUE(station->waitForClose());
  EXPECT_TRUE(host_->waitForLine("CLOSE dropped at request 2"));
}

TEST_F(HostOverTcp, ReportsStationFramesThatNeverArrived) {
  startHost();
  auto station = linked();
  // The frame sealed but never sent leaves a gap. The host still answers the next frame and logs
  // the fault.
  station->block(Opening("pass"));  // sealed but never sent
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
  station->close();
  EXPECT_TRUE(host_->waitForLine("FAULT station frames never arrived"));
}

TEST_F(HostOverTcp, ClosesOnGarbageAndServesTheNextStation) {
  startHost();
  struct Case {
    const char* name;
    bool after_key;
    QByteArray bytes;
  };
  // The last case sends a properly sealed block whose content is no known message. The others fail
  // earlier: no key frame, a block header declaring the wrong length, or a payload that does not
  // open.
  const QList<Case> cases{
      {"no key frame", false, QByteArray("HELLO THERE, VAN HOST\0", 22)},
      {"bad block prefix", true, "D99999" + QByteArray(4090, 'x')},
      {"payload that does not open", true, "D01040" + QByteArray(4090, 'x')},
      {"message it does not know", true, {}},
  };
  for (const Case& c : cases) {
    auto station = c.after_key ? linked() : connectStation();
    station->write(c.bytes.isEmpty() ? station->block("not a message") : c.bytes);
    EXPECT_TRUE(station->waitForClose()) << c.name;
  }
  // One UNREADABLE line per case, and the host keeps running and serves a normal station
  // afterwards.
  EXPECT_EQ(linesStarting("UNREADABLE").size(), 4);
  EXPECT_TRUE(host_->running());
  auto station = linked();
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
}

// Stations are served at once, each with its own conversation and session key: one that stops
// halfway through its key frame, and one that has opened and then says nothing, hold up no other.
TEST_F(HostOverTcp, ServesStationsAtOnceWhileOthersAreSilent) {
  // halfKey sends only the first 100 bytes of its key. Meanwhile quiet opens, and ST02 opens and
  // closes.
  startHost({QStringLiteral("--station"), QStringLiteral("ST02:pass2")});
  auto halfKey = connectStation();
  const QByteArray key = halfKey->keyFrame();
  halfKey->write(key.left(100));
  auto quiet = linked();
  EXPECT_EQ(Code(ask(*quiet, Opening("pass"))), "00");

  auto other = linked();
  EXPECT_EQ(Code(ask(*other, Opening("pass2", "ST02"))), "00");
  other->close();

  // The remaining bytes complete the key frame that the host held for that connection.
  halfKey->write(key.mid(100));
  EXPECT_EQ(halfKey->keyReply().mid(6, 2), "OK");
  EXPECT_EQ(Code(ask(*halfKey, Opening("pass"))), "00");
  EXPECT_EQ(Code(ask(*quiet, TotalEnd())), "00");
  EXPECT_TRUE(linesStarting("FAULT").isEmpty());
  EXPECT_TRUE(linesStarting("UNREADABLE").isEmpty());
}

}  // namespace

namespace {

// A recorded session replayed byte for byte on a new connection, even after the host restarted,
// is refused at its key; a fresh key is still taken.
TEST_F(HostOverTcp, RefusesAReplayedSessionKeyAcrossRestarts) {
  startHost();
  QByteArray recorded_key;
  {
    auto station = connectStation();
    recorded_key = station->keyFrame();
    station->write(recorded_key);
    EXPECT_EQ(station->keyReply().mid(6, 2), "OK");
    EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
    station->close();
    ASSERT_TRUE(host_->waitForLine("CLOSE"));
  }
  // Pass 0 replays to the same host. Pass 1 starts a new one on the same data folder, so the
  // record of used keys outlives the process.
  for (int restart = 0; restart < 2; ++restart) {
    SCOPED_TRACE(restart);
    if (restart == 1) startHost();
    auto replay = connectStation();
    replay->write(recorded_key);
    EXPECT_EQ(replay->keyReply().mid(6, 2), "NO");
    EXPECT_TRUE(host_->waitForLine("KEY replayed session key, refused"));
    replay->close();
    auto fresh = linked();
    EXPECT_EQ(Code(ask(*fresh, Opening("pass"))), "00");
    fresh->close();
  }
}

// base64 leaves the low bits of the last character before the padding unused: every spelling of
// a recorded key carries the same key and is refused as a replay.
TEST_F(HostOverTcp, RefusesEverySpellingOfARecordedSessionKey) {
  startHost();
  QByteArray recorded;
  {
    auto station = connectStation();
    recorded = station->keyFrame();
    station->write(recorded);
    ASSERT_EQ(station->keyReply().mid(6, 2), "OK");
    station->close();
    ASSERT_TRUE(host_->waitForLine("CLOSE"));
  }
  static const QByteArray alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The key text ends at its NUL, as in a key frame.
  const qsizetype end = recorded.indexOf('\0');
  qsizetype last = end - 1;
  while (recorded[last] == '=') --last;
  // Each '=' leaves 2 bits unused. With two '=' that is 4 bits, so 16 spellings exist and 15
  // differ from the recorded one.
  const int unusedBits = static_cast<int>(end - 1 - last) * 2;
  ASSERT_GT(unusedBits, 0) << "the key text has no padding to spell differently";
  const int value = static_cast<int>(alphabet.indexOf(recorded[last]));
  ASSERT_GE(value, 0);
  int spellings = 0;
  for (int low = 0; low < (1 << unusedBits); ++low) {
    // Keeps the used high bits of the last character and replaces only the unused low bits.
    const int respelled = (value & ~((1 << unusedBits) - 1)) | low;
    if (respelled == value) continue;
    QByteArray frame = recorded;
    frame[last] = alphabet[respelled];
    auto replay = connectStation();
    replay->write(frame);
    EXPECT_EQ(replay->keyReply().mid(6, 2), "NO") << frame.mid(last - 4, 8).constData();
    replay->close();
    ++spellings;
  }
  ASSERT_TRUE(host_->waitForLine("KEY replayed session key, refused"));
  int refusedAsReplay = 0;
  for (const QByteArray& line : linesStarting("KEY "))
    if (line.contains("replayed session key, refused")) ++refusedAsReplay;
  // The recorded key was accepted and left no replay line, so there must be exactly one replay
  // line per respelling.
  EXPECT_EQ(refusedAsReplay, spellings);
}

// An opening whose sent_at is no date is refused like a stale one, checked or not.
TEST_F(HostOverTcp, RefusesAnOpeningWhoseSentAtIsNoDate) {
  // Window 0 switches the time check off, yet a sent_at that is no date is still refused with code
  // 16.
  for (const char* window : {"10", "0"}) {
    startHost({QStringLiteral("--clock"), QStringLiteral("20261216101500"),
               QStringLiteral("--opening-window"), QString::fromLatin1(window)});
    // Month 13, February 30, hour 25 with minute 60, all zeros, and second 99.
    for (const char* sentAt : {"20261332101500", "20260230101500", "20261216256000",
                               "00000000000000", "20261216101599"}) {
      SCOPED_TRACE(std::string(window) + " " + sentAt);
      auto station = linked();
      QByteArray opening = Opening("pass");
      // sent_at occupies bytes 16–29 of the opening.
      opening.replace(16, 14, sentAt);
      EXPECT_EQ(Code(ask(*station, opening)), "16");
      EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00") << "a good opening still opens";
      station->close();
    }
    const QList<QByteArray> faults = linesStarting("FAULT stale opening");
    EXPECT_EQ(faults.size(), 5);
    EXPECT_TRUE(faults.value(0).contains("20261332101500 (not a date)")) << faults.value(0).data();
    const QString transcript = host_->transcriptPath();
    // Stops the host before deleting its transcript, so the next window's fault count starts from
    // zero.
    host_.reset();
    QFile::remove(transcript);
  }
}

// A connection on which the station sends nothing for the idle time is closed and said so; one
// that keeps talking is not.
TEST_F(HostOverTcp, ClosesAConnectionSilentForTheIdleTime) {
  // silent never sends its key and keyed sends nothing after its key, so both go quiet for 2 s.
  // talking asks every 700 ms for about 3.5 s and is never quiet that long.
  startHost({QStringLiteral("--idle-timeout"), QStringLiteral("2")});
  auto silent = connectStation();
  auto keyed = linked();
  auto talking = linked();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Code(ask(*talking, Opening("pass"))), "00");
    QThread::msleep(700);
  }
  EXPECT_TRUE(silent->waitForClose(10000));
  EXPECT_TRUE(keyed->waitForClose(10000));
  EXPECT_FALSE(talking->waitForClose(100));
  // One IDLE and one CLOSE line for each of the two quiet connections.
  EXPECT_EQ(linesStarting("IDLE idle: nothing from the station for 2 s").size(), 2);
  EXPECT_EQ(linesStarting("CLOSE idle: nothing from the station for 2 s").size(), 2);
}

// An opening whose sent_at lies further from the host's clock than the window is refused.
TEST_F(HostOverTcp, RefusesAStaleOpening) {
  struct Case {
    const char* clock;
    const char* window;
    QByteArray code;
  };
  // Read against an opening stamped 10:15:00 on the test day: 5 min later is accepted, 10 min 1 s
  // later and 10 min 5 s earlier are refused, a day later with window 0 is accepted, and 15 min
  // later with window 20 is accepted.
  for (const Case& c : {Case{"20261216102000", "10", "00"}, Case{"20261216102501", "10", "16"},
                        Case{"20261216100455", "10", "16"}, Case{"20261217101500", "0", "00"},
                        Case{"20261216103000", "20", "00"}}) {
    SCOPED_TRACE(c.clock);
    startHost({QStringLiteral("--clock"), QString::fromLatin1(c.clock),
               QStringLiteral("--opening-window"), QString::fromLatin1(c.window)});
    auto station = linked();
    EXPECT_EQ(Code(ask(*station, Opening("pass"))), c.code);
    EXPECT_EQ(!linesStarting("FAULT stale opening").isEmpty(), c.code == "16");
    station->close();
    ASSERT_TRUE(host_->waitForLine("CLOSE"));
    // Deleted so the next case's FAULT check sees only its own lines.
    QFile::remove(host_->transcriptPath());
  }
}

// The host keeps every copy it is sent, and says DUPLICATE for a second one of the same records.
TEST_F(HostOverTcp, KeepsARepeatedFileAndSaysDuplicate) {
  startHost();
  auto station = linked();
  EXPECT_EQ(Code(ask(*station, Opening("pass"))), "00");
  const QList<QByteArray> file = NumberedFile("91", {{"2000000000000010", 5000}});
  const QList<QByteArray> other = NumberedFile("91", {{"2000000000000011", 5000}});
  // The same file is sent first and third, with a different file in between.
  for (const QList<QByteArray>& f : {file, other, file}) {
    EXPECT_EQ(Code(ask(*station, SendRequest('3'))), "00");
    const QList<QByteArray> blocks = DataBlocks('3', f);
    for (const QByteArray& block : blocks) EXPECT_EQ(Code(ask(*station, block)), "00");
    EXPECT_EQ(Code(ask(*station,
                       SendFileEnd(static_cast<int>(blocks.size()), static_cast<int>(f.size())))),
              "00");
  }
  station->close();
  ASSERT_TRUE(host_->waitForLine("CLOSE"));
  EXPECT_EQ(QDir(data_dir_ + u"/files/ST01/20261216"_qs)
                .entryList({u"*-sent.dat"_qs}, QDir::Files)
                .size(),
            3);
  // All three copies are kept with serials 001 to 003. Only the third matches an earlier copy, and
  // its DUPLICATE line names both serials.
  const QList<QByteArray> duplicates = linesStarting("DUPLICATE");
  ASSERT_EQ(duplicates.size(), 1);
  EXPECT_TRUE(duplicates[0].contains("ST01-20261216-001-sent again as ST01-20261216-003-sent"))
      << duplicates[0].constData();
}

}  // namespace
