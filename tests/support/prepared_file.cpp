#include "prepared_file.h"

#include "tables.h"

#include <gtest/gtest.h>

using station::Table;

void SeedPreparedFile(const QSqlDatabase& db, TempStation& station) {
  ASSERT_TRUE(station::InsertByColumn(db, Table::kinhistory,
                                      {{u"Gikwan_code"_qs, u"7000000"_qs},
                                       {u"Trade_gubun"_qs, u"70"_qs},
                                       {u"Trade_dt"_qs, u"20261201"_qs},
                                       {u"Req_cnt"_qs, 2},
                                       {u"Req_amt"_qs, 10},
                                       {u"Status"_qs, u"1"_qs}})
                  .ok);
  for (const QString& account : {u"A100000000000001"_qs, u"A200000000000002"_qs})
    ASSERT_TRUE(station::InsertByColumn(db, Table::kelmarin,
                                        {{u"Trade_dt"_qs, u"20261201"_qs},
                                         {u"Gikwan_code"_qs, u"7000000"_qs},
                                         {u"Trade_code"_qs, u"70"_qs},
                                         {u"Temp_account"_qs, account},
                                         {u"Amount"_qs, u"000000000005"_qs},
                                         {u"Send_recv"_qs, u"0"_qs},
                                         {u"result_code"_qs, u"00"_qs}})
                    .ok);
  station.writeBytes(u"send/202612/01/7000000.dat"_qs,
                     "11head\r\n22data\r\n33000002000000000010\r\n");
}
