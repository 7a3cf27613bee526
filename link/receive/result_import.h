#pragma once

#include "receive/result_records.h"
#include "station_root.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <map>
#include <memory>

// Books the banks' result files into the station database: every account record sets the result
// of its detail row, the trailer completes the file's summary row, and the booked file moves into
// the receive archive. One statement per record, each prepared once per run and executed again
// for every record, and one transaction per file: a file is booked whole or not at all.
namespace vanlink::receive {

struct ImportTimes {
  QByteArray recv_dt;  // today, yyyymmdd
  QByteArray recv_start_time;
  QByteArray recv_end_time;
};

struct ImportOutcome {
  enum class Status {
    Booked,            // every record executed; moved into the archive when it could be
    OpenFailed,        // the first open failed: "File open error. [%s]"
    ReopenFailed,      // the second open failed: "File open error(2) [%s]"
    UnknownTradeCode,  // a trade code outside the five: nothing booked, the file stays in temp
    DatabaseError,     // a statement failed: nothing of the file booked, it stays in temp
  };
  Status status = Status::Booked;
  ResultFileHeader header;
  qint64 file_size = 0;
  int records = 0;  // the file's records, header and trailer included
  bool archived = false;
  QString error;  // the database's text for DatabaseError
};

// Position and maximum of the progress bar while a file is read.
using ImportProgress = std::function<void(qint64 position, qint64 maximum)>;

// Runs in the file's transaction after its last record, before the commit, with the file's
// records (the run record's count).
using BeforeCommit = std::function<void(int records)>;

class ResultImporter {
 public:
  ResultImporter(QSqlDatabase db, station::StationRoot root, ResultLayout layout);
  ~ResultImporter();

  ImportOutcome ImportFile(const QString& path, const ImportTimes& times,
                           const ImportProgress& progress = {},
                           const BeforeCommit& before_commit = {});

 private:
  enum class Statement { Account, AccountWithoutKind, Trailer };
  QSqlQuery* Prepared(Statement statement, station::Table table, QString* error);
  bool BookAccount(QByteArrayView line, station::Table table, const ResultFileHeader& header,
                   QString* error);
  bool BookTrailer(QByteArrayView line, const ResultFileHeader& header, const ImportTimes& times,
                   QString* error);
  bool MoveToArchive(const QString& path, const ResultFileHeader& header) const;

  QSqlDatabase db_;
  station::StationRoot root_;
  ResultLayout layout_;
  std::map<std::pair<Statement, station::Table>, std::unique_ptr<QSqlQuery>> statements_;
};

}  // namespace vanlink::receive
