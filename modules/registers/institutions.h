#pragma once

#include "registers/register_result.h"
#include "trade_codes.h"
#include "transfer_file.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// 거래처등록: the institutions the branch prepares transfer files for. An institution whose
// transfers stand in the station's tables is never deleted, only closed: its code keeps naming
// them in every list.
namespace registers {

inline constexpr int kMaxInstitutionName = 40;
inline constexpr int kMaxContact = 60;
inline constexpr int kMaxMemo = 200;

struct Institution {
  QString code;  // in the station's transfer file layout
  QString name;
  station::Direction side = station::Direction::Deposit;
  QString trade_code;  // the usual one, of the institution's side
  QString contact;
  QString memo;
  QString closed_dt;  // yyyymmdd when closed, else empty

  bool closed() const { return !closed_dt.isEmpty(); }
};

// The first fault of the fields, as the clerk reads it.
std::optional<QString> CheckInstitution(const Institution& institution,
                                        station::TransferLayout layout);

// In code order; one side or both, closed ones only when asked.
std::optional<QList<Institution>> ListInstitutions(const QSqlDatabase& db,
                                                   std::optional<station::Direction> side,
                                                   bool with_closed, QString* error = nullptr);
std::optional<Institution> FindInstitution(const QSqlDatabase& db, const QString& code);

RegisterResult AddInstitution(const QSqlDatabase& db, station::TransferLayout layout,
                              const Institution& institution);
// Changes everything but the code (and whether it is closed).
RegisterResult UpdateInstitution(const QSqlDatabase& db, station::TransferLayout layout,
                                 const Institution& institution);

// Whether any transfer of the code stands in the history or detail tables.
std::optional<bool> InstitutionHasTransfers(const QSqlDatabase& db, const QString& code,
                                            QString* error = nullptr);

// Refused for an institution with transfers; its saved groups go with it.
RegisterResult DeleteInstitution(const QSqlDatabase& db, const QString& code);
// Closed from `date` (yyyymmdd) on, or open again with an empty date.
RegisterResult SetInstitutionClosed(const QSqlDatabase& db, const QString& code,
                                    const QString& date);

// What the prepare path says about a registered institution: refused when it is closed; nothing
// for an open one or a code the register does not hold.
std::optional<QString> InstitutionPrepareFault(const QSqlDatabase& db, const QString& code);

// "2"/"1" as the table stores a side.
QString SideCode(station::Direction side);

}  // namespace registers
