/*
 * Stands in for hq::ChainReader with public lists that a test fills in. Each override ignores its
 * station, date and key arguments and returns its list through Give; FilesInDoubt and StationFiles
 * both return files. StationExists answers by looking for the station among days.
 */
#pragma once

#include "hq/chain_reader.h"

#include <QStringList>

// A chain of fixed rows for the pages' tests; `fault` makes every call fail as a lost database
// would, with a driver's text that must never reach a page.
struct FakeChain final : hq::ChainReader {
  QList<hq::StationDay> days;
  QList<hq::StationFile> files;
  QList<hq::RefusedAccount> refused;
  QList<hq::RefusedDay> refused_days;
  QString fault;

  template <typename T>
  std::optional<T> Give(const T& value, QString* error) {
    // An empty fault means a working database. Otherwise the fault text goes to *error and no
    // value comes back.
    if (fault.isEmpty()) return value;
    *error = fault;
    return std::nullopt;
  }
  std::optional<QList<hq::StationDay>> ChainDay(QDate, QString* error) override {
    return Give(days, error);
  }
  std::optional<bool> StationExists(const QString& station, QString* error) override {
    bool found = false;
    // found stays true once any day's station matches.
    for (const hq::StationDay& d : days) found = found || d.station == station;
    return Give(found, error);
  }
  std::optional<QList<hq::StationFile>> StationFiles(const QString&, QDate, QDate,
                                                     QString* error) override {
    return Give(files, error);
  }
  std::optional<QList<hq::RefusedAccount>> RefusedAccounts(const QString&, const hq::FileKey&,
                                                           QString* error) override {
    return Give(refused, error);
  }
  std::optional<QList<hq::StationFile>> FilesInDoubt(QString* error) override {
    return Give(files, error);
  }
  std::optional<QList<hq::RefusedDay>> RefusedPerDay(const QString&, QDate, QDate,
                                                     QString* error) override {
    return Give(refused_days, error);
  }
};
