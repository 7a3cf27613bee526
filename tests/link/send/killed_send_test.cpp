// The link program killed (SIGKILL) after the last block of a file left and before its answer:
// started again, it lists the file as 확인필요, and both of the clerk's choices settle it, each
// leaving exactly one copy at the VAN host and one booking. The killed run's record says it did
// not end.
#include "link_test_station.h"
#include "send_journal.h"
#include "sql_rows.h"
#include "tables.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDirIterator>
#include <QSqlQuery>

using station::Table;
using vanlink::LinkGrid;

namespace {

QByteArray TransferFile(const QByteArray& code) {
  return QByteArray("11HEADER" + code).leftJustified(80, '.') + "\r\n" +
         QByteArray("22DATA" + code).leftJustified(80, '.') + "\r\n" +
         QByteArray("33").leftJustified(80, '0') + "\r\n";
}

class KilledSend : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.writeConfig();
    db_ = t_.station.createDatabase(QStringLiteral("killed-fixture"));
  }

  void AddWaitingFile(const QString& code) {
    ASSERT_TRUE(station::InsertByColumn(db_, Table::kinhistory,
                                        {{u"Gikwan_code"_qs, code},
                                         {u"Trade_gubun"_qs, u"91"_qs},
                                         {u"Trade_dt"_qs, u"20261216"_qs},
                                         {u"Req_cnt"_qs, 3},
                                         {u"Req_amt"_qs, 1},
                                         {u"Status"_qs, u"1"_qs}})
                    .ok);
    t_.station.writeBytes(u"send/202612/16/%1.dat"_qs.arg(code), TransferFile(code.toLatin1()));
  }

  // Starts the host with the fault at the file's last block (request 3), runs the link program
  // until the journal holds the file in doubt and the host has its last block, then kills it.
  void SendAndKill(const QString& code, const QString& fault, const QString& host_line) {
    t_.stopHost();
    ASSERT_TRUE(t_.startHost({fault, u"3"_qs})) << t_.host_error.toStdString();
    QProcess link;
    link.start(QCoreApplication::applicationDirPath() + u"/link_send_until_killed"_qs,
               {t_.station.root().path(), t_.clock.now().toString(u"yyyyMMddHHmmss"_qs)});
    ASSERT_TRUE(link.waitForStarted(20000));
    const bool in_doubt = LinkTestStation::waitUntil([&] {
      return station::SendFileInDoubt(db_, {u"20261216"_qs, u"91"_qs, code}) &&
             !t_.transcript().filter(host_line).isEmpty();
    });
    EXPECT_EQ(link.state(), QProcess::Running) << link.readAllStandardError().toStdString();
    link.kill();  // SIGKILL: no handler of the program runs
    link.waitForFinished(20000);
    ASSERT_TRUE(in_doubt) << t_.transcript().join(u'\n').toStdString();
  }

  // A new link program on the station: its send list, and the row of the file.
  int ListedRow(const QString& code) {
    t_.makeSession();
    t_.session().FlatButton2Click();
    for (int row = 1; row < t_.ui.rowCount(LinkGrid::StringGrid1); ++row)
      if (t_.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendInstitutionColumn, row) == code)
        return row;
    return 0;
  }

  int HostCopies(const QString& code) {
    int copies = 0;
    QDirIterator it(t_.station.path(u"vanhost-data/files"_qs), {u"*-sent.dat"_qs}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().startsWith("11HEADER" + code.toLatin1()))
        ++copies;
    }
    return copies;
  }

  QString Status(const QString& code) {
    QSqlQuery q(db_);
    q.prepare(u"SELECT Status FROM kinhistory WHERE Gikwan_code = ?"_qs);
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
  }

  LinkTestStation t_{0.5};
  QSqlDatabase db_;
};

// The host took the whole file and its answer never came: the clerk sees the file on the host's
// list and books it as sent.
TEST_F(KilledSend, HeldFileIsBookedAsSent) {
  AddWaitingFile(u"KIL1"_qs);
  SendAndKill(u"KIL1"_qs, u"--silent-at"_qs, u"INJECT silent at request 3"_qs);
  EXPECT_EQ(HostCopies(u"KIL1"_qs), 1);
  EXPECT_EQ(SqlRows(db_,
                    u"SELECT kind, started_at, ended_at IS NULL, outcome IS NULL, files_sent "
                    u"FROM link_runs"_qs),
            (QList<QStringList>{{u"send"_qs, u"20261216102030"_qs, u"1"_qs, u"1"_qs, u"0"_qs}}));

  const int row = ListedRow(u"KIL1"_qs);
  ASSERT_GT(row, 0);
  EXPECT_EQ(t_.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row), u"확인필요"_qs);
  t_.session().StringGrid1SelectCell(row);
  t_.boxes.answers = {true};
  t_.session().N6Click();
  EXPECT_EQ(t_.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row), u"송신완료"_qs);
  EXPECT_EQ(Status(u"KIL1"_qs), u"2"_qs);
  EXPECT_FALSE(station::SendFileInDoubt(db_, {u"20261216"_qs, u"91"_qs, u"KIL1"_qs}));
  EXPECT_EQ(HostCopies(u"KIL1"_qs), 1);
}

// The connection was cut at the last block, so the host never took it: the clerk sends it again.
TEST_F(KilledSend, LostFileIsSentAgain) {
  AddWaitingFile(u"KIL2"_qs);
  SendAndKill(u"KIL2"_qs, u"--drop-at"_qs, u"CLOSE dropped at request 3"_qs);
  EXPECT_EQ(HostCopies(u"KIL2"_qs), 0);

  t_.stopHost();
  ASSERT_TRUE(t_.startHost());
  const int row = ListedRow(u"KIL2"_qs);
  ASSERT_GT(row, 0);
  EXPECT_EQ(t_.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row), u"확인필요"_qs);
  ASSERT_TRUE(t_.connectLink() && t_.openBusinessDay());
  t_.session().FlatButton2Click();
  EXPECT_EQ(t_.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row), u"확인필요"_qs);
  t_.session().StringGrid1SelectCell(row);
  t_.boxes.answers = {true};
  t_.session().N5Click();
  ASSERT_EQ(t_.ui.cellText(LinkGrid::StringGrid1, vanlink::kSendStatusColumn, row), u"송신대기"_qs);
  t_.session().FlatButton7Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t_.ui.memo_history.contains(u"모든파일을 송신했습니다!!!"_qs);
  })) << t_.ui.memo_history.join(u'\n').toStdString();
  EXPECT_EQ(Status(u"KIL2"_qs), u"2"_qs);
  EXPECT_EQ(HostCopies(u"KIL2"_qs), 1);
  EXPECT_TRUE(t_.transcript().filter(u"DUPLICATE"_qs).isEmpty());
}

}  // namespace
