/*
 * Books one result file at a time into the station database inside a single transaction.
 * ImportFile opens the file once to read its header and choose the data table from the trade code.
 * It then reopens the file and sends every line through BookAccount or BookTrailer. Both bind
 * values into statements that Prepared builds on first use and caches in statements_ by statement
 * and table, so each query is prepared once per importer and reused for every record. After the
 * commit, MoveToArchive moves the file into the archive.
 */
#include "receive/result_import.h"

#include "cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <filesystem>

namespace vanlink::receive {
namespace {

// Result files are digits and letters almost everywhere; only other bytes need the code page.
QString Text(QByteArrayView bytes) {
  // One byte at or above 0x80 sends the whole field through the code page; pure ASCII is taken as
  // Latin-1, which reads the same.
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return station::cp949::Decode(bytes);
  return QString::fromLatin1(bytes);
}

QString TradeDateOfFile(const ResultFileHeader& header) {
  // The header's yymmdd date gets its century prefix, giving the yyyymmdd form the trade_dt key is
  // matched against.
  return QStringLiteral("20") + Text(header.trade_date);
}

// The bind order is fixed by this text: the SET values first (result_gubun only with_kind), then
// the five WHERE keys, which is the order BookAccount appends its values in.
QString AccountSql(station::Table table, bool with_kind) {
  return QStringLiteral("UPDATE ") + station::TableName(table) +
         (with_kind ? QStringLiteral(" SET result_gubun = ?, result_code = ?, Send_recv = ?")
                    : QStringLiteral(" SET result_code = ?, Send_recv = ?")) +
         QStringLiteral(
             " WHERE trade_dt = ? AND Gikwan_code = ? AND Trade_code = ? AND Temp_account = ?"
             " AND Amount = ?");
}

// The trailer statement depends only on the layout: numbered files update transdsp with four
// totals, lettered ones center_transdsp with six, matching the counts ParseTrailer returns.
QString TrailerSql(ResultLayout layout) {
  if (layout == ResultLayout::Numbered)
    return QStringLiteral("UPDATE ") + station::TableName(station::Table::transdsp) +
           QStringLiteral(
               " SET Recv_dt = ?, recv_start_tm = ?, recv_end_tm = ?, ok_cnt = ?, ok_amt = ?,"
               " notok_cnt = ?, notok_amt = ?"
               " WHERE trade_dt = ? AND trade_gubun = ? AND Gikwan_code = ?");
  return QStringLiteral("UPDATE ") + station::TableName(station::Table::center_transdsp) +
         QStringLiteral(
             " SET Recv_dt = ?, Recv_start_tm = ?, recv_end_tm = ?, johap_ok_cnt = ?,"
             " johap_ok_amt = ?, center_ok_cnt = ?, center_ok_amt = ?, total_notok_cnt = ?,"
             " total_notok_amt = ?"
             " WHERE trade_dt = ? AND trade_gubun = ? AND gikwan_code = ?");
}

bool Execute(QSqlQuery& query, const QVariantList& values, QString* error) {
  // Binding is positional: values[i] fills the i-th placeholder, so each caller must supply
  // exactly the statement's placeholders in order.
  for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
  if (query.exec()) return true;
  *error = query.lastError().text();
  return false;
}

}  // namespace

ResultImporter::ResultImporter(QSqlDatabase db, station::StationRoot root, ResultLayout layout)
    : db_(std::move(db)), root_(std::move(root)), layout_(layout) {}

ResultImporter::~ResultImporter() = default;

QSqlQuery* ResultImporter::Prepared(Statement statement, station::Table table, QString* error) {
  // operator[] inserts an empty slot on first use; a failed prepare leaves it empty, so the next
  // call tries to prepare again.
  auto& slot = statements_[{statement, table}];
  if (!slot) {
    auto query = std::make_unique<QSqlQuery>(db_);
    const QString sql = statement == Statement::Trailer
                            ? TrailerSql(layout_)
                            : AccountSql(table, statement == Statement::Account);
    if (!query->prepare(sql)) {
      *error = query->lastError().text();
      return nullptr;
    }
    slot = std::move(query);
  }
  return slot.get();
}

bool ResultImporter::BookAccount(QByteArrayView line, station::Table table,
                                 const ResultFileHeader& header, QString* error) {
  const AccountResult record = ParseAccountRecord(line, layout_);
  const QVariantList keys = {TradeDateOfFile(header), Text(header.institution_code),
                             Text(header.trade_code), Text(record.account), Text(record.amount)};
  QVariantList values;
  // A record without a result kind uses the statement without result_gubun, so the two value lists
  // differ by one leading value; Send_recv is always set to 2.
  if (record.result_kind) values << Text(*record.result_kind);
  values << Text(record.result_code) << QStringLiteral("2") << keys;
  QSqlQuery* query = Prepared(
      record.result_kind ? Statement::Account : Statement::AccountWithoutKind, table, error);
  return query && Execute(*query, values, error);
}

bool ResultImporter::BookTrailer(QByteArrayView line, const ResultFileHeader& header,
                                 const ImportTimes& times, QString* error) {
  QVariantList values = {Text(times.recv_dt), Text(times.recv_start_time),
                         Text(times.recv_end_time)};
  for (const QByteArray& total : ParseTrailer(line, layout_).values) values << Text(total);
  values << TradeDateOfFile(header) << Text(header.trade_code) << Text(header.institution_code);
  // The table argument only keys the cache here; TrailerSql takes its table from the layout.
  QSqlQuery* query = Prepared(Statement::Trailer, station::Table::transdsp, error);
  return query && Execute(*query, values, error);
}

ImportOutcome ResultImporter::ImportFile(const QString& path, const ImportTimes& times,
                                         const ImportProgress& progress,
                                         const BeforeCommit& before_commit) {
  ImportOutcome outcome;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    outcome.status = ImportOutcome::Status::OpenFailed;
    return outcome;
  }
  {
    ResultLineReader reader(file);
    // The reader lives only in this block; closing and reopening the file makes the booking loop
    // start again at the first line.
    outcome.header = ReadResultHeader(reader, layout_);
  }
  file.close();
  const std::optional<station::Table> table = DataTableForTradeCode(outcome.header.trade_code);
  if (!table) {
    outcome.status = ImportOutcome::Status::UnknownTradeCode;
    return outcome;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    outcome.status = ImportOutcome::Status::ReopenFailed;
    return outcome;
  }
  // file_size is the progress bar's maximum; position grows by the bytes each read took.
  outcome.file_size = file.size();
  qint64 position = 0;
  if (progress) progress(position, outcome.file_size);
  // The whole file is one transaction: a fault leaves none of its rows booked and the file in
  // temp, and the next import books it whole.
  if (!db_.transaction()) {
    outcome.status = ImportOutcome::Status::DatabaseError;
    outcome.error = db_.lastError().text();
    return outcome;
  }

  ResultLineReader reader(file);
  QByteArray line;
  qint64 consumed = 0;
  while (reader.next(&line, &consumed)) {
    position += consumed;
    // Every piece counts, including header lines; lines that are neither account records nor
    // trailers are skipped without booking.
    ++outcome.records;
    if (progress) progress(position, outcome.file_size);
    bool ok = true;
    if (IsAccountRecord(line, layout_))
      ok = BookAccount(line, *table, outcome.header, &outcome.error);
    else if (IsTrailer(line, layout_))
      ok = BookTrailer(line, outcome.header, times, &outcome.error);
    // The first failing statement rolls back everything booked from this file; outcome.error
    // already holds the database's text, set by Prepared or Execute.
    if (!ok) {
      db_.rollback();
      outcome.status = ImportOutcome::Status::DatabaseError;
      return outcome;
    }
  }
  // The callback returns nothing, so it cannot stop the commit.
  if (before_commit) before_commit(outcome.records);
  if (!db_.commit()) {
    outcome.error = db_.lastError().text();
    // The rollback after a failed commit ends the transaction so the connection can begin the next
    // file's.
    db_.rollback();
    outcome.status = ImportOutcome::Status::DatabaseError;
    return outcome;
  }
  if (progress) progress(outcome.file_size, outcome.file_size);
  file.close();
  // Archiving comes only after the commit, and its failure only leaves archived false; the status
  // stays Booked.
  outcome.archived = MoveToArchive(path, outcome.header);
  return outcome;
}

// The month folder is made only below an existing recv folder; a station without one keeps its
// booked files in temp. An older file of the same name is replaced in one step, so it is only
// gone once the new one stands in its place.
bool ResultImporter::MoveToArchive(const QString& path, const ResultFileHeader& header) const {
  // trade_date is yymmdd, split into its two-character parts for the archive path.
  const QString yy = Text(header.trade_date.left(2));
  const QString mm = Text(header.trade_date.mid(2, 2));
  const QString dd = Text(header.trade_date.mid(4, 2));
  const auto target = root_.receiveArchiveFile(yy, mm, dd, Text(header.institution_code));
  if (!target) return false;
  // The target lies in a day folder within a month folder; they are made outside in because
  // QDir::mkdir makes one level only.
  const QString day_dir = QFileInfo(*target).absolutePath();
  const QString month_dir = QFileInfo(day_dir).absolutePath();
  QDir dir;
  if (!dir.exists(month_dir)) dir.mkdir(month_dir);
  if (!dir.exists(day_dir)) dir.mkdir(day_dir);
  std::error_code failed;
  // std::filesystem::rename replaces an existing target, unlike QFile::rename, and the error_code
  // overload reports failure without throwing.
  std::filesystem::rename(QFile::encodeName(path).toStdString(),
                          QFile::encodeName(*target).toStdString(), failed);
  return !failed;
}

}  // namespace vanlink::receive
