/*
 * Builds a DayReport by opening the station database under its own connection name, counting rows
 * with COUNT queries over pairs of tables, and counting .dat files below recv/, then prints the
 * numbers into the report's text. Each count adds the results for two tables filled into one query
 * template. If the database fails to open, the text holds only the error and every count stays
 * zero, so dayWentThrough is false for that report.
 */
#include "day_report.h"

#include "database.h"

#include <QDirIterator>
#include <QSqlQuery>
#include <QTextStream>

namespace demo {
namespace {

// A query that fails to run or returns no row gives 0, so a missing table counts as zero rows
// instead of stopping the report.
int count(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
}

}  // namespace

DayReport ReadDayReport(const station::StationRoot& root, const QString& picturesDir) {
  DayReport r;
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("demo-report"), &error);
  QTextStream out(&r.text);
  if (!db) {
    out << "station database: " << error << '\n';
    return r;
  }
  // Each helper fills %1 of a template with two table names and adds the counts; e.g. 3 rows in
  // kinhistory and 2 in kouthistory give 5.
  const auto both = [&](const QString& tmpl) {
    return count(*db, tmpl.arg(QStringLiteral("kinhistory"))) +
           count(*db, tmpl.arg(QStringLiteral("kouthistory")));
  };
  const auto details = [&](const QString& tmpl) {
    return count(*db, tmpl.arg(QStringLiteral("kelmarin"))) +
           count(*db, tmpl.arg(QStringLiteral("kelmarout")));
  };
  const auto summaries = [&](const QString& tmpl) {
    return count(*db, tmpl.arg(QStringLiteral("transdsp"))) +
           count(*db, tmpl.arg(QStringLiteral("center_transdsp")));
  };
  r.historyRows = both(QStringLiteral("SELECT COUNT(*) FROM %1"));
  r.historySent = both(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Status = '2'"));
  r.detailRows = details(QStringLiteral("SELECT COUNT(*) FROM %1"));
  r.detailBooked = details(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Send_recv = '2'"));
  r.detailRefused = details(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Send_recv = '2' AND result_code <> '00'"));
  r.summaryRows = summaries(QStringLiteral("SELECT COUNT(*) FROM %1"));
  r.summaryCompleted = summaries(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Recv_dt IS NOT NULL AND Recv_dt <> ' '"));
  // QDir::Files skips folders, so only files matching *.dat in recv/ and in all its subfolders are
  // counted.
  QDirIterator archive(root.file(QStringLiteral("recv")), {QStringLiteral("*.dat")}, QDir::Files,
                       QDirIterator::Subdirectories);
  while (archive.hasNext()) {
    archive.next();
    ++r.archivedFiles;
  }

  out << "transfer files sent:        " << r.historySent << " of " << r.historyRows << '\n'
      << "result files booked:        " << r.archivedFiles << " (archived below "
      << root.file(QStringLiteral("recv")) << ")\n"
      << "detail rows booked:         " << r.detailBooked << " of " << r.detailRows << " ("
      << r.detailRefused << " refused by the bank)\n";
  QSqlQuery codes(*db);
  for (const QString& table : {QStringLiteral("kelmarin"), QStringLiteral("kelmarout")}) {
    // A table whose grouped query fails is skipped, and its breakdown lines are left out of the
    // text.
    if (!codes.exec(QStringLiteral("SELECT Trade_code, result_gubun, result_code, COUNT(*) FROM "
                                   "%1 GROUP BY 1, 2, 3 ORDER BY 1, 2, 3")
                        .arg(table)))
      continue;
    while (codes.next())
      out << "    " << table << " trade " << codes.value(0).toString() << " result "
          << codes.value(1).toString() << codes.value(2).toString() << ": "
          << codes.value(3).toInt() << " rows\n";
  }
  out << "summary rows completed:     " << r.summaryCompleted << " of " << r.summaryRows << '\n'
      << "traffic log:                " << root.file(QStringLiteral("log")) << '\n'
      << "pictures:                   " << picturesDir << '\n';
  // Closes the connection while the handle is still held, after the last query has been read.
  db->close();
  return r;
}

}  // namespace demo
