#pragma once

#include "hq/chain_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace hq {

// What the pages ask of the chain's tables. Each call returns nullopt with the reason (for the
// log, never for the page) when the database fails. Called from the server's threads at once.
class ChainReader {
 public:
  virtual ~ChainReader() = default;
  // Every station of the chain, in code order, with that day's files and its last runs.
  virtual std::optional<QList<StationDay>> ChainDay(QDate date, QString* error) = 0;
  virtual std::optional<bool> StationExists(const QString& station, QString* error) = 0;
  // The station's files whose trade date lies in [from, to], by date.
  virtual std::optional<QList<StationFile>> StationFiles(const QString& station, QDate from,
                                                         QDate to, QString* error) = 0;
  virtual std::optional<QList<RefusedAccount>> RefusedAccounts(const QString& station,
                                                               const FileKey& file,
                                                               QString* error) = 0;
  // Every file in doubt across the chain, the oldest first.
  virtual std::optional<QList<StationFile>> FilesInDoubt(QString* error) = 0;
  // Refused accounts per trade date in [from, to]: of one station, or of the chain when empty.
  virtual std::optional<QList<RefusedDay>> RefusedPerDay(const QString& station, QDate from,
                                                         QDate to, QString* error) = 0;
};

}  // namespace hq
