// The send list over history rows and send files, and the booking of a sent file.
#include "send/book_sent_file.h"
#include "send/send_list.h"
#include "tables.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace vanlink;
using station::Table;

namespace {

class SendTables : public ::testing::Test {
 protected:
  void SetUp() override { db_ = station_.createDatabase(); }

  void AddHistory(Table table, const QString& code, const QString& trade, const QString& date,
                  double count = 1, double amount = 0,
                  const QString& status = QStringLiteral("1")) {
    ASSERT_TRUE(station::insertByColumn(db_, table,
                                        {{QStringLiteral("Gikwan_code"), code},
                                         {QStringLiteral("Trade_gubun"), trade},
                                         {QStringLiteral("Trade_dt"), date},
                                         {QStringLiteral("Req_cnt"), count},
                                         {QStringLiteral("Req_amt"), amount},
                                         {QStringLiteral("Status"), status}})
                    .ok);
  }
  void AddSendFile(const QString& date, const QString& code, const QByteArray& bytes = "x\r\n") {
    station_.writeBytes(QStringLiteral("send/%1/%2/%3.dat").arg(date.left(6), date.mid(6), code),
                        bytes);
  }
  void AddData(Table table, const QString& date, const QString& code, const QString& trade) {
    ASSERT_TRUE(station::insertByColumn(db_, table,
                                        {{QStringLiteral("Trade_dt"), date},
                                         {QStringLiteral("Gikwan_code"), code},
                                         {QStringLiteral("Trade_code"), trade},
                                         {QStringLiteral("Send_recv"), QStringLiteral("0")},
                                         {QStringLiteral("result_code"), QStringLiteral("00")}})
                    .ok);
  }
  QList<QStringList> Rows(const QString& sql) {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.exec(sql));
    QList<QStringList> rows;
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
      rows << row;
    }
    return rows;
  }

  TempStation station_;
  QSqlDatabase db_;
  station::ManualClock clock_{QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9))};
};

QStringList Column(const SendList& list, QString SendListRow::*cell) {
  QStringList cells;
  for (const SendListRow& row : list.rows) cells << row.*cell;
  return cells;
}

}  // namespace

TEST_F(SendTables, ListsDepositRowsFirstAndOnlyFilesThatExist) {
  AddHistory(Table::kouthistory, QStringLiteral("O1"), QStringLiteral("01"),
             QStringLiteral("20261216"), 3, -500);
  AddHistory(Table::kinhistory, QStringLiteral("I1"), QStringLiteral("91"),
             QStringLiteral("20261215"), 1234567, 0);
  AddHistory(Table::kinhistory, QStringLiteral("I2"), QStringLiteral("70"),
             QStringLiteral("20261215"));  // no file
  AddHistory(Table::kinhistory, QStringLiteral("I3"), QStringLiteral("80"),
             QStringLiteral("20261215"), 1, 1, QStringLiteral("2"));  // already sent
  AddHistory(Table::kinhistory, QStringLiteral(".."), QStringLiteral("80"),
             QStringLiteral("20261215"));  // cannot name a file
  AddHistory(Table::kouthistory, QStringLiteral("O2"), QStringLiteral("55"),
             QStringLiteral("20261216"));  // unknown trade code
  for (const char* code : {"O1", "I1", "I3", "O2"})
    AddSendFile(code[0] == 'I' ? QStringLiteral("20261215") : QStringLiteral("20261216"),
                QString::fromLatin1(code));
  AddSendFile(QStringLiteral("20261215"), QStringLiteral("..x"));
  ASSERT_TRUE(station::insertByColumn(db_, Table::trade,
                                      {{QStringLiteral("trade_code"), QStringLiteral("91")},
                                       {QStringLiteral("trade_name"), QStringLiteral("급여이체")}})
                  .ok);

  const SendList list = LoadSendList(db_, station_.root());
  EXPECT_TRUE(list.error.isEmpty());
  EXPECT_EQ(Column(list, &SendListRow::institution_code),
            (QStringList{u"I1"_qs, u"O1"_qs, u"O2"_qs}));
  EXPECT_EQ(Column(list, &SendListRow::status),
            (QStringList{u"송신대기"_qs, u"송신대기"_qs, u"송신불가"_qs}));
  EXPECT_EQ(Column(list, &SendListRow::trade_name), (QStringList{u"급여이체"_qs, {}, {}}));
  EXPECT_EQ(Column(list, &SendListRow::count), (QStringList{u"1,234,567"_qs, u"3"_qs, u"1"_qs}));
  EXPECT_EQ(Column(list, &SendListRow::amount), (QStringList{u"0"_qs, u"-500"_qs, u"0"_qs}));
  EXPECT_EQ(list.rows[1].trade_code, u"01"_qs);
  EXPECT_EQ(list.rows[1].trade_code_value, 1);
  EXPECT_EQ(list.unknown_trade_codes, QStringList{u"55"_qs});
}

TEST_F(SendTables, RowsBeyondTheListSizeAreCounted) {
  for (int i = 0; i < 5; ++i) {
    const QString code = QStringLiteral("C%1").arg(i);
    AddHistory(i < 3 ? Table::kinhistory : Table::kouthistory, code, QStringLiteral("91"),
               QStringLiteral("20261215"));
    AddSendFile(QStringLiteral("20261215"), code);
  }
  const SendList list = LoadSendList(db_, station_.root(), 2);
  EXPECT_EQ(list.rows.size(), 2);
  EXPECT_EQ(list.unlisted, 3);
}

TEST_F(SendTables, BookingMarksRowsAndAddsSummaryWithExactTotals) {
  const QString date = QStringLiteral("20261216");
  AddHistory(Table::kouthistory, QStringLiteral("K1"), QStringLiteral("01"), date);
  AddHistory(Table::kouthistory, QStringLiteral("K2"), QStringLiteral("01"), date);
  AddData(Table::kelmarout, date, QStringLiteral("K1"), QStringLiteral("01"));
  AddData(Table::kelmarout, date, QStringLiteral("K1"), QStringLiteral("01"));
  AddData(Table::kelmarout, date, QStringLiteral("K1"), QStringLiteral("1"));
  AddData(Table::kelmarout, date, QStringLiteral("K2"), QStringLiteral("01"));
  AddSendFile(date, QStringLiteral("K1"),
              "11head\r\n22data\r\n33000012123456789012000003000000001500000009999999999999"
              "000004000000000777\r\n");

  const Booking booking =
      BookSentFile(db_, station_.root(), {1, date, QStringLiteral("K1"), "140000", "1"}, clock_);
  EXPECT_TRUE(booking.failures.isEmpty()) << booking.failures.join(u'|').toStdString();
  EXPECT_EQ(booking.send_end_time, "140509");
  EXPECT_EQ(Rows(u"SELECT Gikwan_code, Trade_code, Send_recv, result_code FROM kelmarout"_qs),
            (QList<QStringList>{{u"K1"_qs, u"01"_qs, u"1"_qs, u"97"_qs},
                                {u"K1"_qs, u"01"_qs, u"1"_qs, u"97"_qs},
                                {u"K1"_qs, u"1"_qs, u"0"_qs, u"00"_qs},
                                {u"K2"_qs, u"01"_qs, u"0"_qs, u"00"_qs}}));
  EXPECT_EQ(Rows(u"SELECT Gikwan_code, Status FROM kouthistory"_qs),
            (QList<QStringList>{{u"K1"_qs, u"2"_qs}, {u"K2"_qs, u"1"_qs}}));
  EXPECT_EQ(Rows(u"SELECT * FROM transdsp"_qs), (QList<QStringList>{{date,
                                                                     u"01"_qs,
                                                                     u"K1"_qs,
                                                                     u"20261221"_qs,
                                                                     u"140000"_qs,
                                                                     u"140509"_qs,
                                                                     u" "_qs,
                                                                     u" "_qs,
                                                                     u" "_qs,
                                                                     u"12"_qs,
                                                                     u"123456789012"_qs,
                                                                     u"3"_qs,
                                                                     u"1500"_qs,
                                                                     u"9"_qs,
                                                                     u"999999999999"_qs,
                                                                     u"4"_qs,
                                                                     u"777"_qs,
                                                                     u"0"_qs,
                                                                     u"0"_qs,
                                                                     u"0"_qs,
                                                                     u"0"_qs}}));
  EXPECT_TRUE(Rows(u"SELECT * FROM center_transdsp"_qs).isEmpty());

  const Booking again =
      BookSentFile(db_, station_.root(), {1, date, QStringLiteral("K1"), "150000", "1"}, clock_);
  EXPECT_EQ(again.failures, QStringList{QString::fromUtf8(kSummaryExistsText)});
  EXPECT_EQ(Rows(u"SELECT send_start_tm FROM transdsp"_qs), QList<QStringList>{{u"140000"_qs}});
}

TEST_F(SendTables, LetteredStationsBookIntoCenterSummary) {
  const QString date = QStringLiteral("20261210");
  AddHistory(Table::kinhistory, QStringLiteral("L1"), QStringLiteral("80"), date);
  QByteArray trailer = "E" + QByteArray(8, ' ') +
                       "000012000001234567000005000000000500000003"
                       "30000000000000007"
                       "0000000008";
  AddSendFile(date, QStringLiteral("L1"), "S header\r\nD data\r\n" + trailer);
  const Booking booking =
      BookSentFile(db_, station_.root(), {80, date, QStringLiteral("L1"), "090000", "2"}, clock_);
  EXPECT_TRUE(booking.failures.isEmpty());
  EXPECT_EQ(Rows(u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});
  const QList<QStringList> rows = Rows(u"SELECT * FROM center_transdsp"_qs);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].mid(0, 4), (QStringList{date, u"80"_qs, u"L1"_qs, u"20261221"_qs}));
  EXPECT_EQ(rows[0].mid(9, 8), (QStringList{u"10"_qs, u"1234567"_qs, u"3"_qs, u"300000000000"_qs,
                                            u"5"_qs, u"500"_qs, u"7"_qs, u"8"_qs}));
  EXPECT_EQ(rows[0].mid(17), QStringList(6, u"0"_qs));
}

TEST_F(SendTables, FileWithoutTrailerIsStillMarkedSent) {
  const QString date = QStringLiteral("20261216");
  AddHistory(Table::kinhistory, QStringLiteral("N1"), QStringLiteral("91"), date);
  AddData(Table::kelmarin, date, QStringLiteral("N1"), QStringLiteral("91"));
  AddSendFile(date, QStringLiteral("N1"), "11head\r\n22data\r\n");
  const Booking booking =
      BookSentFile(db_, station_.root(), {91, date, QStringLiteral("N1"), "090000", "1"}, clock_);
  EXPECT_TRUE(booking.failures.isEmpty());
  EXPECT_FALSE(booking.summary_inserted);
  EXPECT_EQ(Rows(u"SELECT Send_recv, result_code FROM kelmarin"_qs),
            (QList<QStringList>{{u"1"_qs, u"97"_qs}}));
  EXPECT_EQ(Rows(u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});
  EXPECT_TRUE(Rows(u"SELECT * FROM transdsp"_qs).isEmpty());
}

TEST_F(SendTables, EachFailedStepIsReportedAndTheNextStillRuns) {
  const QString date = QStringLiteral("20261216");
  AddHistory(Table::kinhistory, QStringLiteral("F1"), QStringLiteral("70"), date);
  AddSendFile(date, QStringLiteral("F1"), "33000001000000000100\r\nE000000000000003\r\n");
  QSqlQuery(db_).exec(u"DROP TABLE kelmarin"_qs);
  QSqlQuery(db_).exec(u"DROP TABLE transdsp"_qs);
  const Booking booking =
      BookSentFile(db_, station_.root(), {70, date, QStringLiteral("F1"), "090000", "1"}, clock_);
  EXPECT_EQ(booking.failures, (QStringList{QString::fromUtf8(kDataUpdateFailedText),
                                           QString::fromUtf8(kSummaryExistsText)}));
  EXPECT_EQ(Rows(u"SELECT Status FROM kinhistory"_qs), QList<QStringList>{{u"2"_qs}});

  QSqlQuery(db_).exec(u"DROP TABLE kinhistory"_qs);
  const Booking history =
      BookSentFile(db_, station_.root(), {70, date, QStringLiteral("F1"), "090000", "2"}, clock_);
  EXPECT_TRUE(history.failures.contains(QString::fromUtf8(kHistoryUpdateFailedText)));
  EXPECT_TRUE(history.summary_inserted);
}
