#pragma once

#include "tables.h"

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// The rows a file that was sent leaves in the station database, as the import finds them: its
// detail rows with the sent marks and its summary row with blank receive fields.
namespace sent_file_rows {

inline void AddDetail(const QSqlDatabase& db, station::Table table, const QString& dt,
                      const QString& code, const QString& trade, const QString& account,
                      const QString& amount) {
  const auto r = station::InsertByColumn(db, table,
                                         {{u"Trade_dt"_qs, dt},
                                          {u"Gikwan_code"_qs, code},
                                          {u"Trade_code"_qs, trade},
                                          {u"Temp_account"_qs, account},
                                          {u"Amount"_qs, amount},
                                          {u"Send_recv"_qs, u"1"_qs},
                                          {u"result_code"_qs, u"97"_qs},
                                          {u"result_gubun"_qs, u" "_qs}});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
}

inline void AddSummary(const QSqlDatabase& db, station::Table table, const QString& dt,
                       const QString& trade, const QString& code) {
  QVariantList values = {dt,           trade,   code,    u"20261201"_qs, u"090000"_qs,
                         u"090500"_qs, u" "_qs, u" "_qs, u" "_qs};
  for (int i = 0; i < 8; ++i) values << u"1"_qs;
  const int zeros = table == station::Table::transdsp ? 4 : 6;
  for (int i = 0; i < zeros; ++i) values << u"0"_qs;
  const auto r = station::InsertByPosition(db, table, values);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
}

// result_gubun, result_code and Send_recv of the detail row with this account; empty when none.
inline QStringList DetailResult(const QSqlDatabase& db, station::Table table,
                                const QString& account) {
  QSqlQuery q(db);
  q.prepare(u"SELECT result_gubun, result_code, Send_recv FROM "_qs + station::TableName(table) +
            u" WHERE Temp_account = ?"_qs);
  q.addBindValue(account);
  if (!q.exec() || !q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

}  // namespace sent_file_rows
