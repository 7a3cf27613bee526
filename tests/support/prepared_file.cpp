/*
 * Builds the booking tests' prepared-file fixture and the bank's result file for it.
 * SeedPreparedFile inserts one kinhistory row, one kelmarin row per account and the matching send
 * file. WritePreparedFileResult answers those same two accounts. Both must agree on date 20261201,
 * institution 7000000, trade 70, the two account numbers and the 5-won amounts, since the result
 * file names the seeded accounts.
 */
#include "prepared_file.h"

#include "tables.h"

#include <gtest/gtest.h>

using station::Table;

void SeedPreparedFile(const QSqlDatabase& db, TempStation& station) {
  // ASSERT inside this void helper returns from the helper only, so the test goes on and fails at
  // its end rather than here.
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
  // The trailer "33" record holds count 000002 and total 000000000010, matching Req_cnt 2 and
  // Req_amt 10 of the kinhistory row.
  station.writeBytes(u"send/202612/01/7000000.dat"_qs,
                     "11head\r\n22data\r\n33000002000000000010\r\n");
}

QString WritePreparedFileResult(TempStation& station, const QByteArray& second_result) {
  // Each record is 80 spaces with `start` at column 0 and `field` at column `at`, then CR LF; an
  // empty field leaves only `start`.
  const auto line = [](const QByteArray& start, qsizetype at, const QByteArray& field) {
    QByteArray bytes(80, ' ');
    bytes.replace(0, start.size(), start);
    bytes.replace(at, field.size(), field);
    return bytes + "\r\n";
  };
  // Any code other than "000" counts as a refusal and switches the trailer's totals.
  const bool refused = second_result != "000";
  QByteArray bytes = line("11  261201       707000000", 0, {});
  for (const auto& [account, result] :
       {std::pair{QByteArray("A100000000000001"), QByteArray("000")},
        std::pair{QByteArray("A200000000000002"), second_result}})
    bytes += line("22", 11, account + "000000000005" + result);
  // From column 20: a six-digit count and a twelve-digit amount, twice. When refused, each pair is
  // 000001/000000000005; when accepted, the first is 000002/000000000010 and the second is all
  // zeros.
  bytes += line(
      "33", 20,
      refused ? "000001000000000005000001000000000005" : "000002000000000010000000000000000000");
  station.writeBytes(u"temp/P.txt"_qs, bytes);
  return station.path(u"temp/P.txt"_qs);
}
