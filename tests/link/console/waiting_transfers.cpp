/*
 * Seeds a test station with transfer files waiting to be sent. For one transfer it writes a
 * numbered-layout file under send/, one unsent detail row per record, and a history row with
 * status "1" carrying the file's count and total amount. DayOfTransfers supplies five such
 * transfers for one day.
 */
#include "waiting_transfers.h"

#include "tables.h"
#include "transfer_file.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>

void AddWaitingTransfer(const TempStation& station, const QSqlDatabase& db, const QDate& date,
                        const WaitingTransfer& transfer) {
  const QString day = date.toString(QStringLiteral("yyyyMMdd"));
  station::TransferFile file{station::TransferLayout::Numbered,
                             day.toLatin1(),
                             transfer.trade.toLatin1(),
                             transfer.institution.toLatin1(),
                             {}};
  // Each account is the institution code followed by 100000000+i, and each amount is 1000*(i+1);
  // with records = 3 the amounts are 1000, 2000 and 3000.
  for (int i = 0; i < transfer.records; ++i)
    file.records.append(
        {(transfer.institution + QString::number(100000000 + i)).toLatin1(), 1000 * (i + 1)});
  // A day of "20261211" gives send/202612/11/<institution>.dat.
  station.writeBytes(
      QStringLiteral("send/%1/%2/%3.dat").arg(day.left(6), day.mid(6), transfer.institution),
      station::TransferFileBytes(file));
  // Trades 91, 70 and 80 go to kelmarin and kinhistory; every other trade goes to kelmarout and
  // kouthistory.
  const bool deposit = QStringList{u"91"_qs, u"70"_qs, u"80"_qs}.contains(transfer.trade);
  for (const station::TransferRecord& r : file.records) {
    // Account and amount are formatted by the same field functions the file uses, so each row
    // matches its record.
    const auto row = station::InsertByColumn(
        db, deposit ? station::Table::kelmarin : station::Table::kelmarout,
        {{u"Trade_dt"_qs, day},
         {u"Gikwan_code"_qs, transfer.institution},
         {u"Trade_code"_qs, transfer.trade},
         {u"Temp_account"_qs, QString::fromLatin1(station::AccountField(file.layout, r.account))},
         {u"Amount"_qs, QString::fromLatin1(station::AmountField(file.layout, r.amount))},
         {u"Send_recv"_qs, u"0"_qs},
         {u"result_code"_qs, u"  "_qs},
         {u"result_gubun"_qs, u" "_qs}});
    // A failing ASSERT returns from this function, so no later rows or history row are written.
    ASSERT_TRUE(row.ok) << row.error.toStdString();
  }
  const auto history = station::InsertByColumn(
      db, deposit ? station::Table::kinhistory : station::Table::kouthistory,
      {{u"Gikwan_code"_qs, transfer.institution},
       {u"Trade_gubun"_qs, transfer.trade},
       {u"Trade_dt"_qs, day},
       {u"Req_cnt"_qs, transfer.records},
       {u"Req_amt"_qs, station::TotalAmount(file)},
       {u"Status"_qs, u"1"_qs}});
  ASSERT_TRUE(history.ok) << history.error.toStdString();
}

QList<WaitingTransfer> DayOfTransfers() {
  // The first three are on the deposit side and the last two on the withdrawal side.
  return {{u"91"_qs, u"1000001"_qs, 25},
          {u"70"_qs, u"1000002"_qs, 12},
          {u"80"_qs, u"1000003"_qs, 5},
          {u"92"_qs, u"2000001"_qs, 30},
          {u"01"_qs, u"2000002"_qs, 8}};
}
