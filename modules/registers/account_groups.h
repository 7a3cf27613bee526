#pragma once

#include "registers/register_result.h"
#include "table_export.h"
#include "trade_codes.h"
#include "transfer/account_lines.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// 그룹등록: saved account groups of an institution (a payroll, a monthly collection), from which
// 대량입금 그룹 / 대량출금 그룹 and `kelmar-transfer prepare --group` prepare a file. A group's
// accounts follow the prepare windows' rules; its amounts are the usual ones and may be left
// empty where they change every time.
namespace registers {

inline constexpr int kMaxGroupName = 30;

struct GroupMember {
  QString account;
  QString amount;  // digits, or empty
  QString memo;
};

struct AccountGroup {
  QString institution_code;
  QString name;
  station::Direction side = station::Direction::Deposit;
  QString memo;
  QList<GroupMember> members;
};

struct GroupHeading {
  QString institution_code;
  QString name;
  station::Direction side = station::Direction::Deposit;
  int member_count = 0;
};

// Groups of one institution (or of every one when the code is empty), of one side or both, in
// institution and name order.
std::optional<QList<GroupHeading>> ListGroups(const QSqlDatabase& db,
                                              const QString& institution_code,
                                              std::optional<station::Direction> side,
                                              QString* error = nullptr);
std::optional<AccountGroup> LoadGroup(const QSqlDatabase& db, const QString& institution_code,
                                      const QString& name, QString* error = nullptr);

// The members as the prepare path reads them: line n is member n.
QList<transfer::InputLine> GroupLines(const QList<GroupMember>& members);

// Each member checked by the prepare rules, except that an empty amount is allowed. The first
// faults as the clerk reads them ("3행 계좌번호: ..."); empty when every member is good.
QStringList GroupMemberFaults(const QList<GroupMember>& members, station::TransferLayout layout);

// The members from a list of accounts and amounts (a heading row, a memo column where the list
// has one), after the same checks as the prepare windows.
std::optional<QList<GroupMember>> MembersFromLines(const QList<transfer::InputLine>& lines,
                                                   station::TransferLayout layout,
                                                   QStringList* faults);

// Saves the group whole, in place of one of the same name when `replace` (the institution must be
// registered and of the group's side). Hyphens and thousands separators are taken out, as in the
// prepare windows.
RegisterResult SaveGroup(const QSqlDatabase& db, station::TransferLayout layout,
                         const AccountGroup& group, bool replace);
RegisterResult DeleteGroup(const QSqlDatabase& db, const QString& institution_code,
                           const QString& name);

// The group's accounts with this time's amounts from a list: every account of the list must be one
// of the group's (else nullopt, the line named in `error`, nothing taken); members the list does
// not name are kept with an empty amount, so the clerk sees them before anything is written.
std::optional<QList<transfer::InputLine>> AmountsFromList(const AccountGroup& group,
                                                          const QList<transfer::InputLine>& list,
                                                          station::TransferLayout layout,
                                                          QString* error);

// The group as a table for export: 계좌번호, 금액, 메모.
station::ReportTable GroupTable(const AccountGroup& group);

}  // namespace registers
