// A send run broken by the VAN host at every kind of request, refused, left unanswered, cut off
// or answered with a corrupt reply: whatever the station booked, the host holds once; a file whose
// last block left without a booked answer is in doubt, and no run sends it again; whatever else
// it did not book still waits, with its file and rows untouched and no summary row, and the next
// run sends it whole. The clerk settles a file in doubt on the host's list: booked as sent when
// the host holds it, sent again when it does not. In the end every file is booked once and the
// host holds exactly one copy of it.
#include "link_test_station.h"
#include "send_journal.h"
#include "tables.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using station::Table;
using vanlink::LinkSessionTestAccess;

namespace {

const QString kAllSent = QStringLiteral("모든파일을 송신했습니다!!!");

QByteArray Record(const QByteArray& start) { return start.leftJustified(80, '.'); }

// A header, data records and a numbered trailer, 80 characters each, CR LF after every line.
QByteArray TransferFile(int records) {
  QList<QByteArray> lines{Record("11HEADER")};
  for (int i = 1; i < records - 1; ++i) lines << Record("22DATA" + QByteArray::number(i));
  lines << QByteArray("33").leftJustified(80, '0');
  return lines.join("\r\n") + "\r\n";
}

QList<QByteArray> Lines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

struct WaitingFile {
  QString code;
  QString trade;
  int records;
  QByteArray bytes;
  QString path;  // below the station folder
};

// The host's requests on the first connection: 1 the opening; file A (25 records, three blocks):
// 2 send request, 3-5 data blocks, 6 individual end; file B (3 records): 7 send request, 8 data
// block, 9 individual end; 10 the total end. A file is booked on the answer to its last block.
// An individual end the host refused leaves its file open there, so the next file is refused.
struct BrokenSend {
  const char* option;
  int request;
  QStringList booked;  // the files booked by the broken run
  QString doubt = {};  // the file in doubt after it
  bool held = false;   // whether the host holds the file in doubt
};

void PrintTo(const BrokenSend& c, std::ostream* os) { *os << c.option << ' ' << c.request; }

class SendFaults : public ::testing::TestWithParam<BrokenSend> {
 protected:
  void SetUp() override {
    t_.writeConfig();
    db_ = t_.station.createDatabase(QStringLiteral("faults-fixture"));
    QSqlQuery(db_).exec(u"INSERT INTO trade VALUES ('91', '급여이체')"_qs);
    files_ = {{u"FILA"_qs, u"91"_qs, 25, TransferFile(25), {}},
              {u"FILB"_qs, u"91"_qs, 3, TransferFile(3), {}}};
    for (WaitingFile& f : files_) {
      ASSERT_TRUE(station::InsertByColumn(db_, Table::kinhistory,
                                          {{u"Gikwan_code"_qs, f.code},
                                           {u"Trade_gubun"_qs, f.trade},
                                           {u"Trade_dt"_qs, u"20261211"_qs},
                                           {u"Req_cnt"_qs, f.records},
                                           {u"Req_amt"_qs, 1},
                                           {u"Status"_qs, u"1"_qs}})
                      .ok);
      for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(station::InsertByColumn(db_, Table::kelmarin,
                                            {{u"Trade_dt"_qs, u"20261211"_qs},
                                             {u"Gikwan_code"_qs, f.code},
                                             {u"Trade_code"_qs, f.trade},
                                             {u"Temp_account"_qs, f.code + QString::number(i)},
                                             {u"Send_recv"_qs, u"0"_qs},
                                             {u"result_code"_qs, u"00"_qs}})
                        .ok);
      f.path = u"send/202612/11/%1.dat"_qs.arg(f.code);
      t_.station.writeBytes(f.path, f.bytes);
    }
  }

  // Connects, opens the day, lists and sends; true once the run is over and the host has seen
  // the connection end.
  bool SendRun(const QStringList& host_args) {
    const int closes_before = Closes();
    if (!t_.startHost(host_args)) return false;
    t_.makeSession();
    if (!t_.connectLink() || !t_.openBusinessDay()) return false;
    t_.session().FlatButton2Click();
    t_.session().FlatButton7Click();
    vanlink::LinkSession& s = t_.session();
    return LinkTestStation::waitUntil([&] {
      return s.socket().state() == QAbstractSocket::UnconnectedState && Closes() > closes_before &&
             !LinkSessionTestAccess::WaitTimer(s).isActive() &&
             !LinkSessionTestAccess::SendTimer(s).isActive() &&
             !LinkSessionTestAccess::NextTimer(s).isActive();
    });
  }

  int Closes() const {
    return static_cast<int>(t_.transcript().filter(QRegularExpression(u"^CLOSE"_qs)).size());
  }

  QString Column(const QString& sql, const QString& code) {
    QSqlQuery q(db_);
    q.prepare(sql);
    q.addBindValue(code);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    values.removeDuplicates();
    return values.join(u',');
  }

  // The host's stored copies of the file.
  int CopiesOf(const WaitingFile& f) {
    return static_cast<int>(HostCopies().count(Lines(f.bytes)));
  }

  // Lists the host's sent files, loads the send list and settles the row of the file in doubt
  // through the popup, answering the question Yes: "송신완료 처리" when the list shows the file
  // arrived, "다시 송신" otherwise. Returns the question.
  QString SettleDoubt(const QString& code) {
    // The clerk asks for the list after the broken run, as only such a list can decide.
    t_.clock.advanceSeconds(60);
    if (!t_.startHost({}) || (t_.makeSession(), !t_.connectLink()) || !t_.openBusinessDay())
      return u"no connection"_qs;
    vanlink::LinkSession& s = t_.session();
    t_.ui.from_date = QDate(2026, 12, 1);
    t_.ui.list_kind_index = 1;  // S [송신전체]
    s.DateTimePicker1Change();
    s.ComboBox1Change();
    s.FlatButton3Click();
    if (!LinkTestStation::waitUntil([&] {
          return LinkSessionTestAccess::awaited_reply(s) == vanlink::AwaitedReply::ListAcknowledged;
        }))
      return u"no list"_qs;
    s.FlatButton2Click();
    int row = 0;
    for (int r = 1; r < t_.ui.rowCount(vanlink::LinkGrid::StringGrid1); ++r)
      if (t_.ui.cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendInstitutionColumn, r) ==
          code)
        row = r;
    if (t_.ui.cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row) !=
        u"확인필요"_qs)
      return u"row not in doubt"_qs;
    s.StringGrid1SelectCell(row);
    // The clerk reads the question of "송신완료 처리" first and decides on what it says.
    t_.boxes.answers = {false};
    const qsizetype asked = t_.boxes.boxes.size();
    s.N6Click();
    const QString question = t_.boxes.boxes.value(asked).text;
    t_.boxes.answers = {true};
    if (question.contains(u"VAN에 같은 파일이 도착한 기록이 있습니다"_qs)) {
      s.N6Click();
      return question;
    }
    const qsizetype again = t_.boxes.boxes.size();
    s.N5Click();
    EXPECT_EQ(t_.ui.cellText(vanlink::LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row),
              u"송신대기"_qs);
    return question + u"\n--\n"_qs + t_.boxes.boxes.value(again).text;
  }

  // Every send file the host stored, as its records.
  QList<QList<QByteArray>> HostCopies() {
    QList<QList<QByteArray>> copies;
    QDirIterator it(t_.station.path(u"vanhost-data/files"_qs), {u"*-sent.dat"_qs}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly)) copies << Lines(file.readAll());
    }
    return copies;
  }

  // Booked: status 2, detail rows sent, a summary row, and a whole copy at the host. Waiting:
  // status 1, detail rows unsent, no summary row, and the file as it was.
  void ExpectBookedOnlyAsListed(const QStringList& booked) {
    const QList<QList<QByteArray>> copies = HostCopies();
    for (const WaitingFile& f : files_) {
      SCOPED_TRACE(f.code.toStdString());
      const bool is_booked = booked.contains(f.code);
      EXPECT_EQ(Column(u"SELECT Status FROM kinhistory WHERE Gikwan_code = ?"_qs, f.code),
                is_booked ? u"2"_qs : u"1"_qs);
      EXPECT_EQ(Column(u"SELECT Send_recv FROM kelmarin WHERE Gikwan_code = ?"_qs, f.code),
                is_booked ? u"1"_qs : u"0"_qs);
      EXPECT_EQ(Column(u"SELECT COUNT(*) FROM transdsp WHERE Gikwan_code = ?"_qs, f.code),
                is_booked ? u"1"_qs : u"0"_qs);
      EXPECT_EQ(t_.station.readBytes(f.path), f.bytes);
      if (is_booked) {
        EXPECT_EQ(copies.count(Lines(f.bytes)), 1);
      }
    }
  }

  LinkTestStation t_;
  QSqlDatabase db_;
  QList<WaitingFile> files_;
};

TEST_P(SendFaults, NothingIsLostAndTheNextRunSendsTheRest) {
  const BrokenSend& c = GetParam();
  ASSERT_TRUE(SendRun({QString::fromLatin1(c.option), QString::number(c.request)}))
      << t_.host_error.toStdString() << '\n'
      << t_.ui.memo_history.join(u'\n').toStdString();
  ExpectBookedOnlyAsListed(c.booked);
  const auto copies = [&] {
    QStringList counts;
    for (const WaitingFile& f : files_) counts << f.code + u'=' + QString::number(CopiesOf(f));
    return counts.join(u' ');
  };
  const auto expected_copies = [&](const QStringList& booked) {
    QStringList counts;
    for (const WaitingFile& f : files_)
      counts << f.code + u'=' +
                    QString::number(booked.contains(f.code) || (f.code == c.doubt && c.held));
    return counts.join(u' ');
  };
  EXPECT_EQ(copies(), expected_copies(c.booked));
  for (const WaitingFile& f : files_)
    EXPECT_EQ(station::SendFileInDoubt(db_, {u"20261211"_qs, f.trade, f.code}), f.code == c.doubt)
        << f.code.toStdString();
  if (c.booked.size() == files_.size()) return;  // nothing left for a next run

  // The following run sends what waits and passes over the file in doubt.
  t_.stopHost();
  ASSERT_TRUE(SendRun({})) << t_.ui.memo_history.join(u'\n').toStdString();
  EXPECT_TRUE(t_.ui.memo_history.contains(kAllSent));
  QStringList booked{u"FILA"_qs, u"FILB"_qs};
  booked.removeAll(c.doubt);
  ExpectBookedOnlyAsListed(booked);
  EXPECT_EQ(copies(), expected_copies(booked));
  if (c.doubt.isEmpty()) return;
  EXPECT_FALSE(
      t_.ui.memo_history.filter(u"송신결과 확인이 필요하여 송신하지 않습니다"_qs).isEmpty());

  // The clerk settles it on the host's list.
  t_.stopHost();
  const QString question = SettleDoubt(c.doubt);
  EXPECT_EQ(question.contains(u"VAN에 같은 파일이 도착한 기록이 있습니다"_qs), c.held)
      << question.toStdString();
  if (!c.held) {
    EXPECT_TRUE(question.contains(u"이중으로 이체될 수 있습니다"_qs)) << question.toStdString();
    t_.session().FlatButton7Click();
    ASSERT_TRUE(LinkTestStation::waitUntil([&] {
      return t_.ui.memo_history.filter(kAllSent).size() >= 2;
    })) << t_.ui.memo_history.join(u'\n').toStdString();
  }
  ExpectBookedOnlyAsListed({u"FILA"_qs, u"FILB"_qs});
  EXPECT_EQ(copies(), expected_copies({u"FILA"_qs, u"FILB"_qs}));
  EXPECT_FALSE(station::SendFileInDoubt(db_, {u"20261211"_qs, u"91"_qs, c.doubt}));
}

const QStringList kNone;
const QStringList kFirst{u"FILA"_qs};
const QStringList kBoth{u"FILA"_qs, u"FILB"_qs};

INSTANTIATE_TEST_SUITE_P(
    HostFaults, SendFaults,
    ::testing::Values(BrokenSend{"--refuse-at", 2, kNone}, BrokenSend{"--silent-at", 2, kNone},
                      BrokenSend{"--drop-at", 2, kNone}, BrokenSend{"--corrupt-at", 2, kNone},
                      BrokenSend{"--refuse-at", 4, kNone}, BrokenSend{"--silent-at", 4, kNone},
                      BrokenSend{"--drop-at", 4, kNone}, BrokenSend{"--corrupt-at", 4, kNone},
                      BrokenSend{"--refuse-at", 5, kNone, u"FILA"_qs, false},
                      BrokenSend{"--silent-at", 5, kNone, u"FILA"_qs, true},
                      BrokenSend{"--drop-at", 5, kNone, u"FILA"_qs, false},
                      BrokenSend{"--corrupt-at", 5, kNone, u"FILA"_qs, true},
                      BrokenSend{"--refuse-at", 6, kFirst}, BrokenSend{"--silent-at", 6, kFirst},
                      BrokenSend{"--drop-at", 6, kFirst}, BrokenSend{"--corrupt-at", 6, kFirst},
                      BrokenSend{"--refuse-at", 7, kFirst}, BrokenSend{"--silent-at", 9, kBoth},
                      BrokenSend{"--drop-at", 9, kBoth}, BrokenSend{"--refuse-at", 10, kBoth},
                      BrokenSend{"--silent-at", 10, kBoth}, BrokenSend{"--drop-at", 10, kBoth},
                      BrokenSend{"--corrupt-at", 10, kBoth}));

}  // namespace
