/*
 * Keeps saved account groups in the account_group and account_group_member tables and turns them
 * into prepare input. Members are checked by the transfer account-line rules, with an empty amount
 * given "1" only for the check and then stored empty again, so a group may leave amounts open.
 * SaveGroup checks the name, the institution and every member before it replaces the heading and
 * member rows in one transaction. LoadGroup and ListGroups read them back, and AmountsFromList
 * lays one list's amounts over a loaded group's accounts by matching each checked account.
 */
#include "registers/account_groups.h"

#include "registers/institutions.h"
#include "tables.h"

#include <QHash>
#include <QSqlError>

namespace registers {
namespace {

// Any stored code other than "2" reads as Deposit, which is the reverse of SideCode in
// institutions.cpp.
station::Direction SideOf(const QString& code) {
  return code == u"2" ? station::Direction::Withdrawal : station::Direction::Deposit;
}

// The prepare rules with an empty amount allowed: a group may leave it for each time.
transfer::CheckedAccounts CheckMembers(const QList<GroupMember>& members,
                                       station::TransferLayout layout) {
  // Line numbers come from GroupLines, so line n here is members[n-1], and SaveGroup relies on
  // that to find each checked line's memo and raw amount. A row with an account but no amount gets
  // "1" so the amount check passes; a row with neither is passed on unchanged.
  QList<transfer::InputLine> lines = GroupLines(members);
  for (transfer::InputLine& l : lines)
    if (l.amount.trimmed().isEmpty() && !l.account.trimmed().isEmpty())
      l.amount = QStringLiteral("1");
  return transfer::CheckAccountLines(lines, layout);
}

}  // namespace

QList<transfer::InputLine> GroupLines(const QList<GroupMember>& members) {
  QList<transfer::InputLine> lines;
  lines.reserve(members.size());
  for (int i = 0; i < members.size(); ++i)
    lines.append({i + 1, members[i].account, members[i].amount});
  return lines;
}

// Collects every fault rather than stopping at the first, each row named by its 1-based position:
// first rows with only a memo, then the checker's line faults, then an over-long group, then bad
// memos.
QStringList GroupMemberFaults(const QList<GroupMember>& members, station::TransferLayout layout) {
  QStringList faults;
  // A row with a memo but neither account nor amount is reported as missing its account, so row 4
  // gives "4행 계좌번호: ...".
  for (int i = 0; i < members.size(); ++i)
    if (members[i].account.trimmed().isEmpty() && members[i].amount.trimmed().isEmpty() &&
        !members[i].memo.trimmed().isEmpty())
      faults << QStringLiteral("%1행 계좌번호: %2")
                    .arg(i + 1)
                    .arg(transfer::FaultText(transfer::LineFault::AccountMissing, layout));
  const transfer::CheckedAccounts checked = CheckMembers(members, layout);
  for (const transfer::CheckedLine& l : checked.lines)
    if (l.fault != transfer::LineFault::None) faults << transfer::DescribeFault(l, layout);
  // Compares the number of checked lines, not members, with the layout's record limit.
  if (checked.lines.size() > station::MaxRecords(layout))
    faults << QStringLiteral("한 그룹에는 %1건까지 등록할 수 있습니다.")
                  .arg(station::MaxRecords(layout));
  // The memo is tested trimmed, so leading or trailing spaces pass here, and SaveGroup stores the
  // trimmed text.
  for (int i = 0; i < members.size(); ++i)
    if (!IsPlainText(members[i].memo.trimmed(), kMaxMemo))
      faults << QStringLiteral("%1행 메모: 한 줄로 %2자까지입니다.").arg(i + 1).arg(kMaxMemo);
  return faults;
}

std::optional<QList<GroupMember>> MembersFromLines(const QList<transfer::InputLine>& lines,
                                                   station::TransferLayout layout,
                                                   QStringList* faults) {
  // Faults name the list's own lines; an empty amount is checked as a good one and kept empty.
  QList<transfer::InputLine> taken;
  // faults must point to a list, which is cleared and refilled on every call; lines blank in both
  // account and amount are skipped before checking.
  QList<bool> without_amount;
  for (const transfer::InputLine& l : lines) {
    if (l.account.trimmed().isEmpty() && l.amount.trimmed().isEmpty()) continue;
    // without_amount runs parallel to taken: entry k says whether taken line k had its amount
    // filled in with "1".
    without_amount.append(l.amount.trimmed().isEmpty());
    taken.append({l.line, l.account, without_amount.last() ? QStringLiteral("1") : l.amount});
  }
  const transfer::CheckedAccounts checked = transfer::CheckAccountLines(taken, layout);
  faults->clear();
  for (const transfer::CheckedLine& l : checked.lines)
    if (l.fault != transfer::LineFault::None) *faults << transfer::DescribeFault(l, layout);
  if (checked.lines.size() > station::MaxRecords(layout))
    *faults << QStringLiteral("한 그룹에는 %1건까지 등록할 수 있습니다.")
                   .arg(station::MaxRecords(layout));
  // Any fault returns nothing, so a partly good list never yields members.
  if (!faults->isEmpty()) return std::nullopt;
  QList<GroupMember> members;
  members.reserve(checked.lines.size());
  for (qsizetype i = 0; i < checked.lines.size(); ++i) {
    const station::TransferRecord& r = checked.lines[i].record;
    members.append({QString::fromLatin1(r.account),
                    without_amount[i] ? QString() : QString::number(r.amount), QString()});
  }
  return members;
}

std::optional<QList<GroupHeading>> ListGroups(const QSqlDatabase& db,
                                              const QString& institution_code,
                                              std::optional<station::Direction> side,
                                              QString* error) {
  station::Conditions where;
  // An empty code or no side adds no condition, so both together list every group.
  if (!institution_code.isEmpty()) where.append({QStringLiteral("gikwan_code"), institution_code});
  if (side) where.append({QStringLiteral("side"), SideCode(*side)});
  auto query = station::SelectWhere(
      db, station::Table::account_group,
      {QStringLiteral("gikwan_code"), QStringLiteral("group_name"), QStringLiteral("side")}, where,
      QString(), error);
  if (!query) return std::nullopt;
  QList<GroupHeading> out;
  while (query->next())
    out.append({query->value(0).toString(), query->value(1).toString(),
                SideOf(query->value(2).toString()), 0});
  // Runs one query per group and counts member rows by stepping through them; any failed query
  // ends the whole listing with nullopt and leaves its detail in error.
  for (GroupHeading& g : out) {
    auto members =
        station::SelectWhere(db, station::Table::account_group_member, {QStringLiteral("line_no")},
                             {{QStringLiteral("gikwan_code"), g.institution_code},
                              {QStringLiteral("group_name"), g.name}},
                             QString(), error);
    if (!members) return std::nullopt;
    while (members->next()) ++g.member_count;
  }
  // The query asks for no order, so the groups are sorted here by institution code and then by
  // name.
  std::sort(out.begin(), out.end(), [](const GroupHeading& a, const GroupHeading& b) {
    return std::tie(a.institution_code, a.name) < std::tie(b.institution_code, b.name);
  });
  return out;
}

std::optional<AccountGroup> LoadGroup(const QSqlDatabase& db, const QString& institution_code,
                                      const QString& name, QString* error) {
  const station::Conditions key = {{QStringLiteral("gikwan_code"), institution_code},
                                   {QStringLiteral("group_name"), name}};
  auto heading =
      station::SelectWhere(db, station::Table::account_group,
                           {QStringLiteral("side"), QStringLiteral("memo")}, key, QString(), error);
  // error may be null; a failed query and a missing heading both give nullopt, and only the
  // missing heading writes its own message.
  if (!heading) return std::nullopt;
  if (!heading->next()) {
    if (error)
      *error =
          QStringLiteral("기관코드 %1에 그룹 '%2'이(가) 없습니다.").arg(institution_code, name);
    return std::nullopt;
  }
  AccountGroup group{institution_code,
                     name,
                     SideOf(heading->value(0).toString()),
                     heading->value(1).toString(),
                     {}};
  // Members come back in line_no order, the numbering SaveGroup gave them.
  auto members = station::SelectWhere(
      db, station::Table::account_group_member,
      {QStringLiteral("account"), QStringLiteral("amount"), QStringLiteral("memo")}, key,
      QStringLiteral("line_no"), error);
  if (!members) return std::nullopt;
  while (members->next())
    group.members.append(
        {members->value(0).toString(), members->value(1).toString(), members->value(2).toString()});
  return group;
}

RegisterResult SaveGroup(const QSqlDatabase& db, station::TransferLayout layout,
                         const AccountGroup& group, bool replace) {
  // Each check returns at the first refusal, so nothing is written until every check passes.
  if (group.name.isEmpty()) return Refused(QStringLiteral("그룹명을 입력하십시오."));
  if (!IsPlainText(group.name, kMaxGroupName))
    return Refused(QStringLiteral("그룹명은 한 줄로 %1자까지입니다.").arg(kMaxGroupName));
  if (!IsPlainText(group.memo, kMaxMemo))
    return Refused(QStringLiteral("메모는 한 줄로 %1자까지입니다.").arg(kMaxMemo));
  const auto institution = FindInstitution(db, group.institution_code);
  if (!institution)
    return Refused(QStringLiteral("기관코드 %1은(는) 등록되지 않은 거래처입니다.")
                       .arg(group.institution_code));
  // The group's side must equal the registered institution's, so a deposit group under a
  // withdrawal institution is refused with that institution's side name.
  if (institution->side != group.side)
    return Refused(QStringLiteral("거래처 %1은(는) %2 거래처입니다.")
                       .arg(institution->name, station::DirectionName(institution->side)));
  const QStringList faults = GroupMemberFaults(group.members, layout);
  // At most the first ten faults go into the message, one per line.
  if (!faults.isEmpty())
    return Refused(QStringLiteral("오류가 있는 행이 있습니다.\n") + faults.mid(0, 10).join(u'\n'));
  // Checked again to get the normalized records that are written below.
  const transfer::CheckedAccounts checked = CheckMembers(group.members, layout);
  // Refused when the checker returns no lines at all.
  if (checked.lines.isEmpty()) return Refused(QStringLiteral("그룹에 계좌가 없습니다."));

  const station::Conditions key = {{QStringLiteral("gikwan_code"), group.institution_code},
                                   {QStringLiteral("group_name"), group.name}};
  QString error;
  auto existing = station::SelectWhere(db, station::Table::account_group, {QStringLiteral("side")},
                                       key, QString(), &error);
  if (!existing) return Refused(DatabaseFault(error));
  // A row for the key means the group exists; without replace that is refused, and with it the old
  // rows are deleted below.
  if (existing->next() && !replace)
    return Refused(QStringLiteral("그룹 '%1'이(가) 이미 있습니다.").arg(group.name));

  // The copy names the same connection, so the transaction covers the deletes and inserts made
  // through db.
  QSqlDatabase connection = db;
  if (!connection.transaction()) return Refused(DatabaseFault(connection.lastError().text()));
  // Rolls back before reporting, so a failed step leaves the stored group as it was.
  const auto fail = [&](const QString& detail) {
    connection.rollback();
    return Refused(DatabaseFault(detail));
  };
  // Members are deleted before their heading, in the same order DeleteGroup uses.
  for (const station::Table table :
       {station::Table::account_group_member, station::Table::account_group}) {
    const station::SqlResult r = station::DeleteWhere(db, table, key);
    if (!r.ok) return fail(r.error);
  }
  station::SqlResult r =
      station::InsertByColumn(db, station::Table::account_group,
                              {{QStringLiteral("gikwan_code"), group.institution_code},
                               {QStringLiteral("group_name"), group.name},
                               {QStringLiteral("side"), SideCode(group.side)},
                               {QStringLiteral("memo"), group.memo}});
  if (!r.ok) return fail(r.error);
  // Members by their checked lines: blank lines dropped, accounts and amounts as the file takes
  // them.
  QHash<int, QString> memo_of;
  // Memos are keyed by 1-based input line, the numbering GroupLines gave, and are stored trimmed.
  for (int i = 0; i < group.members.size(); ++i)
    memo_of.insert(i + 1, group.members[i].memo.trimmed());
  int line_no = 0;
  for (const transfer::CheckedLine& l : checked.lines) {
    // The checked amount is 1 for a member typed without one, so the raw member amount decides
    // whether an empty amount is stored.
    const bool no_amount = group.members[l.input.line - 1].amount.trimmed().isEmpty();
    r = station::InsertByColumn(
        db, station::Table::account_group_member,
        {{QStringLiteral("gikwan_code"), group.institution_code},
         {QStringLiteral("group_name"), group.name},
         {QStringLiteral("line_no"), ++line_no},
         {QStringLiteral("account"), QString::fromLatin1(l.record.account)},
         {QStringLiteral("amount"), no_amount ? QString() : QString::number(l.record.amount)},
         {QStringLiteral("memo"), memo_of.value(l.input.line)}});
    if (!r.ok) return fail(r.error);
  }
  // A failed commit is also rolled back through fail.
  if (!connection.commit()) return fail(connection.lastError().text());
  return Done();
}

RegisterResult DeleteGroup(const QSqlDatabase& db, const QString& institution_code,
                           const QString& name) {
  return DeleteTogether(
      db, {station::Table::account_group_member, station::Table::account_group},
      {{QStringLiteral("gikwan_code"), institution_code}, {QStringLiteral("group_name"), name}});
}

std::optional<QList<transfer::InputLine>> AmountsFromList(const AccountGroup& group,
                                                          const QList<transfer::InputLine>& list,
                                                          station::TransferLayout layout,
                                                          QString* error) {
  // error must point to a string. The list is checked as a whole: the first faulty line, then any
  // file-level fault, ends the call before any amount is taken.
  const transfer::CheckedAccounts checked = transfer::CheckAccountLines(list, layout);
  for (const transfer::CheckedLine& l : checked.lines)
    if (l.fault != transfer::LineFault::None) {
      *error = transfer::DescribeFault(l, layout);
      return std::nullopt;
    }
  if (checked.file_fault) {
    *error = *checked.file_fault;
    return std::nullopt;
  }
  // Keys are the stored member accounts, which SaveGroup wrote in checked form, so they compare
  // equal with the checked list's records; if an account repeats, the later member index wins.
  QHash<QByteArray, int> member_of;
  for (int i = 0; i < group.members.size(); ++i)
    member_of.insert(group.members[i].account.toLatin1(), i);
  QList<transfer::InputLine> lines = GroupLines(group.members);
  // Amounts start empty so that members the list omits stay empty.
  for (transfer::InputLine& l : lines) l.amount.clear();
  for (const transfer::CheckedLine& l : checked.lines) {
    const auto member = member_of.constFind(l.record.account);
    if (member == member_of.constEnd()) {
      *error = QStringLiteral("%1행 계좌번호: %2은(는) 그룹 '%3'에 없는 계좌입니다.")
                   .arg(l.input.line)
                   .arg(QString::fromLatin1(l.record.account), group.name);
      return std::nullopt;
    }
    lines[member.value()].amount = QString::number(l.record.amount);
  }
  return lines;
}

station::ReportTable GroupTable(const AccountGroup& group) {
  station::ReportTable table;
  table.title = group.name;
  table.headings = {QStringLiteral("계좌번호"), QStringLiteral("금액"), QStringLiteral("메모")};
  // Each row is the member's stored strings unchanged.
  for (const GroupMember& m : group.members) table.rows.append({m.account, m.amount, m.memo});
  return table;
}

}  // namespace registers
