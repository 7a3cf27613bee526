#pragma once

#include "database.h"
#include "hq/chain_reader.h"

// ChainReader over the chain schema's summary tables (chain.stations, chain.files,
// chain.refused_accounts), connected as the head office's read-only role. Each server thread
// keeps a connection of its own, opened on first use and opened again after it was lost; every
// transaction on it is read-only.
namespace hq {

class SqlChainReader final : public ChainReader {
 public:
  explicit SqlChainReader(station::DatabaseAlias alias);
  ~SqlChainReader() override;

  std::optional<QList<StationDay>> ChainDay(QDate date, QString* error) override;
  std::optional<bool> StationExists(const QString& station, QString* error) override;
  std::optional<QList<StationFile>> StationFiles(const QString& station, QDate from, QDate to,
                                                 QString* error) override;
  std::optional<QList<RefusedAccount>> RefusedAccounts(const QString& station, const FileKey& file,
                                                       QString* error) override;
  std::optional<QList<StationFile>> FilesInDoubt(QString* error) override;
  std::optional<QList<RefusedDay>> RefusedPerDay(const QString& station, QDate from, QDate to,
                                                 QString* error) override;

 private:
  const station::DatabaseAlias alias_;
  const int id_;
};

}  // namespace hq
