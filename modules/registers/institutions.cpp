/*
 * Reads and writes the institution register in the institution table and guards removal. Rows are
 * read through Columns and FromRow, whose positions must agree, and written through Fields, which
 * leaves out the code and the closed date so an update can change neither. Adding and updating
 * pass CheckInstitution first. Deletion is refused while any history or detail table holds the
 * code; otherwise the institution's saved groups go with it in one transaction. Closing only sets
 * or clears closed_dt, which ListInstitutions and InstitutionPrepareFault read.
 */
#include "registers/institutions.h"

#include "database.h"
#include "tables.h"
#include "transfer/prepare_transfer.h"

#include <QDate>
#include <QSqlError>

namespace registers {
namespace {

// Order matters: FromRow reads these columns by index 0 to 6.
const QStringList& Columns() {
  static const QStringList columns = {QStringLiteral("gikwan_code"), QStringLiteral("gikwan_name"),
                                      QStringLiteral("side"),        QStringLiteral("trade_code"),
                                      QStringLiteral("contact"),     QStringLiteral("memo"),
                                      QStringLiteral("closed_dt")};
  return columns;
}

Institution FromRow(const QSqlQuery& query) {
  Institution i;
  i.code = query.value(0).toString();
  i.name = query.value(1).toString();
  // Any stored code other than "2" reads as Deposit.
  i.side = query.value(2).toString() == u"2" ? station::Direction::Withdrawal
                                             : station::Direction::Deposit;
  i.trade_code = query.value(3).toString();
  i.contact = query.value(4).toString();
  i.memo = query.value(5).toString();
  // Trimmed so that a blank-padded column reads as open.
  i.closed_dt = query.value(6).toString().trimmed();
  return i;
}

station::Assignments Fields(const Institution& i) {
  return {{QStringLiteral("gikwan_name"), i.name},
          {QStringLiteral("side"), SideCode(i.side)},
          {QStringLiteral("trade_code"), i.trade_code},
          {QStringLiteral("contact"), i.contact},
          {QStringLiteral("memo"), i.memo}};
}

}  // namespace

// Deposit gives "1" and every other side gives "2"; SideOf and FromRow read these back.
QString SideCode(station::Direction side) {
  return side == station::Direction::Deposit ? QStringLiteral("1") : QStringLiteral("2");
}

// The code and trade code are checked first against the side and layout, then the name, contact
// and memo; only the first fault is returned.
std::optional<QString> CheckInstitution(const Institution& i, station::TransferLayout layout) {
  if (const auto fault = transfer::CodeAndTradeFault(i.side, i.code, i.trade_code, layout))
    return fault;
  if (i.name.isEmpty()) return QStringLiteral("거래처명을 입력하십시오.");
  if (!IsPlainText(i.name, kMaxInstitutionName))
    return QStringLiteral("거래처명은 한 줄로 %1자까지입니다.").arg(kMaxInstitutionName);
  if (!IsPlainText(i.contact, kMaxContact))
    return QStringLiteral("연락처는 한 줄로 %1자까지입니다.").arg(kMaxContact);
  if (!IsPlainText(i.memo, kMaxMemo))
    return QStringLiteral("메모는 한 줄로 %1자까지입니다.").arg(kMaxMemo);
  return std::nullopt;
}

std::optional<QList<Institution>> ListInstitutions(const QSqlDatabase& db,
                                                   std::optional<station::Direction> side,
                                                   bool with_closed, QString* error) {
  station::Conditions where;
  if (side) where.append({QStringLiteral("side"), SideCode(*side)});
  auto query = station::SelectWhere(db, station::Table::institution, Columns(), where,
                                    QStringLiteral("gikwan_code"), error);
  if (!query) return std::nullopt;
  QList<Institution> out;
  while (query->next()) {
    // Closed rows are filtered here after the query, since closed_dt is not a query condition.
    Institution i = FromRow(*query);
    if (with_closed || !i.closed()) out.append(std::move(i));
  }
  return out;
}

std::optional<Institution> FindInstitution(const QSqlDatabase& db, const QString& code) {
  auto query = station::SelectWhere(db, station::Table::institution, Columns(),
                                    {{QStringLiteral("gikwan_code"), code}});
  // A failed query and a missing row both give nullopt, with no error text.
  if (!query || !query->next()) return std::nullopt;
  return FromRow(*query);
}

RegisterResult AddInstitution(const QSqlDatabase& db, station::TransferLayout layout,
                              const Institution& institution) {
  if (const auto fault = CheckInstitution(institution, layout)) return Refused(*fault);
  // Refuses a code that is already present and names the existing institution; a new row gets no
  // closed_dt, so it starts open.
  if (const auto existing = FindInstitution(db, institution.code))
    return Refused(QStringLiteral("기관코드 %1은(는) 이미 등록된 거래처(%2)입니다.")
                       .arg(institution.code, existing->name));
  station::Assignments values = Fields(institution);
  values.prepend({QStringLiteral("gikwan_code"), institution.code});
  const station::SqlResult r = station::InsertByColumn(db, station::Table::institution, values);
  return r.ok ? Done() : Refused(DatabaseFault(r.error));
}

RegisterResult UpdateInstitution(const QSqlDatabase& db, station::TransferLayout layout,
                                 const Institution& institution) {
  if (const auto fault = CheckInstitution(institution, layout)) return Refused(*fault);
  const station::SqlResult r =
      station::UpdateWhere(db, station::Table::institution, Fields(institution),
                           {{QStringLiteral("gikwan_code"), institution.code}});
  if (!r.ok) return Refused(DatabaseFault(r.error));
  // No row touched means the code is not registered.
  if (r.rows_affected == 0)
    return Refused(
        QStringLiteral("기관코드 %1은(는) 등록되지 않은 거래처입니다.").arg(institution.code));
  return Done();
}

std::optional<bool> InstitutionHasTransfers(const QSqlDatabase& db, const QString& code,
                                            QString* error) {
  using station::Table;
  // Stops at the first table with a row for the code; a failed query gives nullopt with its detail
  // in error.
  for (const Table table :
       {Table::kinhistory, Table::kouthistory, Table::kelmarin, Table::kelmarout}) {
    auto query = station::SelectWhere(db, table, {QStringLiteral("Gikwan_code")},
                                      {{QStringLiteral("Gikwan_code"), code}}, QString(), error);
    if (!query) return std::nullopt;
    if (query->next()) return true;
  }
  return false;
}

RegisterResult DeleteInstitution(const QSqlDatabase& db, const QString& code) {
  QString error;
  const auto used = InstitutionHasTransfers(db, code, &error);
  // When the tables cannot be read, deletion is refused.
  if (!used) return Refused(QStringLiteral("이체내역을 읽을 수 없습니다: %1").arg(error));
  if (*used)
    return Refused(QStringLiteral("기관코드 %1의 이체내역이 있어 삭제할 수 없습니다. "
                                  "거래를 끝내려면 해지하십시오.")
                       .arg(code));
  using station::Table;
  // Deletes group members, then groups, then the institution, all in one transaction through
  // DeleteTogether.
  return DeleteTogether(db, {Table::account_group_member, Table::account_group, Table::institution},
                        {{QStringLiteral("gikwan_code"), code}});
}

RegisterResult SetInstitutionClosed(const QSqlDatabase& db, const QString& code,
                                    const QString& date) {
  const station::SqlResult r = station::UpdateWhere(
      db, station::Table::institution,
      {{QStringLiteral("closed_dt"), date.isEmpty() ? QVariant() : QVariant(date)}},
      {{QStringLiteral("gikwan_code"), code}});
  if (!r.ok) return Refused(DatabaseFault(r.error));
  if (r.rows_affected == 0)
    return Refused(QStringLiteral("기관코드 %1은(는) 등록되지 않은 거래처입니다.").arg(code));
  return Done();
}

std::optional<QString> InstitutionPrepareFault(const QSqlDatabase& db, const QString& code) {
  const auto institution = FindInstitution(db, code);
  // Unregistered and open codes give nothing, so only a closed institution stops the prepare path.
  if (!institution || !institution->closed()) return std::nullopt;
  // closed_dt is stored as yyyyMMdd and shown as yyyy-MM-dd.
  return QStringLiteral("기관코드 %1(%2)은(는) %3에 해지된 거래처입니다.")
      .arg(code, institution->name,
           QDate::fromString(institution->closed_dt, QStringLiteral("yyyyMMdd"))
               .toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace registers
