#include "chain_setup.h"

#include "chain_schema.h"
#include "database.h"
#include "role_password.h"
#include "schema_name.h"
#include "trade_codes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace chain {
namespace {

// Two administrators at once take turns; the stations' own locks are other numbers.
constexpr qint64 kChainLock = 0x6b656c6d6172 + 1;

// Views of schema "chain" as stations of an older release made them; they hold no data.
constexpr const char* kOldChainViews[] = {
    "kinhistory",      "kouthistory",  "kelmarin",    "kelmarout",     "transdsp",
    "center_transdsp", "trade",        "holyday",     "apt",           "bokji",
    "apthistory",      "bokjihistory", "institution", "account_group", "account_group_member",
    "send_journal"};

QString Owner() { return QString::fromLatin1(kOwnerRole); }
QString HeadOffice() { return QString::fromLatin1(kHeadOfficeRole); }

// One transaction of a command: every statement through run(), a failure rolls everything back
// and keeps the first reason.
class Work {
 public:
  explicit Work(const QSqlDatabase& db) : db_(db), query_(db_) {}

  bool begin() {
    if (!db_.transaction()) return fail(db_.lastError().text());
    return run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kChainLock));
  }

  // Statements without values run as they stand: the server prepares none but plain queries.
  bool run(const QString& sql, const QVariantList& values = {}) {
    if (values.isEmpty()) {
      if (!query_.exec(sql)) return fail(query_.lastError().text());
      return true;
    }
    if (!query_.prepare(sql)) return fail(query_.lastError().text());
    for (const QVariant& v : values) query_.addBindValue(v);
    if (!query_.exec()) return fail(query_.lastError().text());
    return true;
  }

  // The first column of the first row, or nullopt when there is no row (or the query failed:
  // ok() says which).
  std::optional<QVariant> value(const QString& sql, const QVariantList& values = {}) {
    if (!run(sql, values) || !query_.next()) return std::nullopt;
    return query_.value(0);
  }

  bool commit() {
    if (failed_) return false;
    if (!db_.commit()) return fail(db_.lastError().text());
    return true;
  }

  bool fail(const QString& why) {
    if (!failed_) {
      result.error = why;
      db_.rollback();
    }
    failed_ = true;
    return false;
  }
  bool ok() const { return !failed_; }

  void did(const QString& line) { result.done << line; }

  QSqlDatabase& db() { return db_; }

  ChainResult result;

 private:
  QSqlDatabase db_;
  QSqlQuery query_;
  bool failed_ = false;
};

std::optional<bool> RoleExists(Work& work, const QString& role) {
  const auto found = work.value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role});
  if (!work.ok()) return std::nullopt;
  return found.has_value();
}

std::optional<bool> SchemaExists(Work& work, const QString& schema) {
  const auto found =
      work.value(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {schema});
  if (!work.ok()) return std::nullopt;
  return found.has_value();
}

// A login role with the password's verifier; the password itself never reaches the server.
bool CreateLoginRole(Work& work, const QString& role, const PasswordSource& password) {
  QString why;
  const std::optional<QString> given = password(&why);
  if (!given) return work.fail(why);
  if (const auto fault = RolePasswordFault(*given)) return work.fail(*fault);
  // The verifier holds base64 letters, digits, '$', ':', '+', '/' and '=' only.
  if (!work.run(
          QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, ScramVerifier(*given))))
    return false;
  work.result.role_created = true;
  work.did(QStringLiteral("로그인 역할 %1 을 만들었습니다.").arg(role));
  return true;
}

// The chain's own objects, made or brought up to date.
bool PrepareChain(Work& work, const PasswordSource* head_office_password) {
  const auto owner = RoleExists(work, Owner());
  if (!owner) return false;
  if (!*owner) {
    if (!work.run(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(Owner()))) return false;
    work.did(QStringLiteral("소유 역할 %1 을 만들었습니다.").arg(Owner()));
  }
  // The administrator acts as the owner, so everything made below belongs to it.
  if (!work.run(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(Owner()))) return false;

  const auto chain = SchemaExists(work, QString::fromLatin1(kChainSchema));
  if (!chain) return false;
  if (*chain) {
    for (const char* view : kOldChainViews)
      if (!work.run(QStringLiteral("DROP VIEW IF EXISTS chain.%1").arg(QLatin1String(view))))
        return false;
    if (!work.run(QStringLiteral("ALTER SCHEMA chain OWNER TO %1").arg(Owner()))) return false;
  } else {
    if (!work.run(QStringLiteral("CREATE SCHEMA chain AUTHORIZATION %1").arg(Owner())))
      return false;
    work.did(QStringLiteral("스키마 chain 을 만들었습니다."));
  }
  if (!work.run(QStringLiteral("SET LOCAL ROLE %1").arg(Owner()))) return false;
  QString why;
  if (!ApplyChainSchema(work.db(), &why)) return work.fail(why);
  if (!work.run(QStringLiteral("RESET ROLE"))) return false;
  work.did(
      QStringLiteral("본사 요약 테이블(chain.stations, chain.files, chain.refused_accounts, "
                     "chain.last_runs)을 준비했습니다."));

  const auto head_office = RoleExists(work, HeadOffice());
  if (!head_office) return false;
  if (!*head_office) {
    if (!head_office_password)
      return work.fail(QStringLiteral("본사 역할 %1 이 없습니다. kelmar-chain init 을 먼저 "
                                      "하십시오.")
                           .arg(HeadOffice()));
    if (!CreateLoginRole(work, HeadOffice(), *head_office_password)) return false;
  }
  return work.run(QStringLiteral("REVOKE ALL ON SCHEMA chain FROM PUBLIC")) &&
         work.run(QStringLiteral("GRANT USAGE ON SCHEMA chain TO %1").arg(HeadOffice())) &&
         work.run(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA chain TO %1")
                      .arg(HeadOffice())) &&
         // No role but the owner makes anything in this database: not in the public schema, not
         // a temporary table.
         work.run(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC")) &&
         work.run(QStringLiteral("DO $$BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I "
                                 "FROM PUBLIC', current_database()); END$$"));
}

// The station's tables as the station programs expect them, their summary triggers and the
// rights of the station's role and the head office on them.
bool PrepareStation(Work& work, const QString& code, bool schema_existed) {
  if (!work.run(QStringLiteral("SET LOCAL ROLE %1").arg(Owner())) ||
      !work.run(QStringLiteral("SET LOCAL search_path TO %1").arg(code)))
    return false;
  QString why;
  if (!station::CreateStationSchema(work.db(), &why, station::SchemaTransactions::Callers) ||
      !station::AddMissingTradeNames(work.db(), &why))
    return work.fail(why);
  const auto triggers = HasSummaryTriggers(work.db(), code, &why);
  const auto runs = HasRunRecords(work.db(), code, &why);
  if (!triggers || !runs) return work.fail(why);
  for (const QString& statement : SummaryTriggerStatements(code, *runs))
    if (!work.run(statement)) return false;
  // Tables that held rows before their triggers: the summary is made from them once.
  if (schema_existed && !*triggers) {
    if (!work.run(QStringLiteral("SELECT chain.rebuild_station(?)"), {code})) return false;
    work.did(QStringLiteral("지점 %1 의 요약을 테이블에서 다시 만들었습니다.").arg(code));
  }
  if (!work.run(QStringLiteral("RESET ROLE")) || !work.run(QStringLiteral("RESET search_path")))
    return false;

  const QString rights = QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
  QStringList grants{
      QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC"),
      QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %1, ") + HeadOffice(),
      // Tables a later release adds come with the same rights.
      QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE ") + Owner() +
          QStringLiteral(" IN SCHEMA %1 GRANT ") + rights + QStringLiteral(" ON TABLES TO %1"),
      QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE ") + Owner() +
          QStringLiteral(" IN SCHEMA %1 GRANT USAGE ON SEQUENCES TO %1"),
      QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE ") + Owner() +
          QStringLiteral(" IN SCHEMA %1 GRANT SELECT ON TABLES TO ") + HeadOffice(),
  };
  // Table by table rather than ALL TABLES IN SCHEMA, which reads the whole catalog: adding a
  // station costs the same at 2,000 stations as at one.
  // The schema's version record is the head office's to write (its migrations run as the owner);
  // the station's programs only read it.
  const QString version_table = QString::fromLatin1(station::kSchemaVersionTable);
  for (const QString& table : station::StationSchemaTables()) {
    if (table == version_table)
      grants << QStringLiteral("REVOKE ALL ON %1.") + table + QStringLiteral(" FROM %1")
             << QStringLiteral("GRANT SELECT ON %1.") + table + QStringLiteral(" TO %1");
    else
      grants << QStringLiteral("GRANT ") + rights + QStringLiteral(" ON %1.") + table +
                    QStringLiteral(" TO %1");
    grants << QStringLiteral("GRANT SELECT ON %1.") + table + QStringLiteral(" TO ") + HeadOffice();
  }
  for (const QString& grant : grants)
    if (!work.run(grant.arg(code))) return false;
  return true;
}

// A station's schema made before the chain had its owner (one role for every station) becomes the
// owner's with its tables, so the role that made it keeps no right on it.
bool AdoptSchema(Work& work, const QString& code) {
  const auto station = work.value(QStringLiteral("SELECT to_regclass(format('%I.kinhistory', "
                                                 "?::text)) IS NOT NULL"),
                                  {code});
  if (!station) return false;
  if (!station->toBool())
    return work.fail(
        QStringLiteral("스키마 %1 에는 지점 테이블(kinhistory)이 없어 넘겨받지 않습니다.")
            .arg(code));
  QSqlQuery tables(work.db());
  tables.prepare(QStringLiteral(
      "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'v', 'S') ORDER BY 1"));
  tables.addBindValue(code);
  if (!tables.exec()) return work.fail(tables.lastError().text());
  QStringList names;
  while (tables.next()) names << tables.value(0).toString();
  if (!work.run(QStringLiteral("ALTER SCHEMA %1 OWNER TO %2").arg(code, Owner()))) return false;
  for (const QString& name : names)
    if (!work.run(QStringLiteral("ALTER TABLE %1.\"%2\" OWNER TO %3")
                      .arg(code, QString(name).replace(u'"', QStringLiteral("\"\"")), Owner())) ||
        !work.run(QStringLiteral("REVOKE ALL ON %1.\"%2\" FROM PUBLIC")
                      .arg(code, QString(name).replace(u'"', QStringLiteral("\"\"")))))
      return false;
  work.did(
      QStringLiteral("스키마 %1 과 그 테이블 %2개를 넘겨받았습니다.").arg(code).arg(names.size()));
  return true;
}

// Whether the chain has been set up in this database.
std::optional<bool> ChainReady(Work& work) {
  const auto found = work.value(QStringLiteral("SELECT to_regclass('chain.stations') IS NOT NULL"));
  if (!found) return std::nullopt;
  if (!found->toBool())
    work.fail(
        QStringLiteral("이 데이터베이스에 체인이 없습니다. kelmar-chain init 을 먼저 "
                       "하십시오."));
  return found->toBool();
}

// A command on one station of a set-up chain: the code checked, the transaction begun.
bool BeginStationCommand(Work& work, const QString& code) {
  if (const auto fault = StationCodeFault(code)) {
    work.result.error = *fault;
    return false;
  }
  if (!work.begin()) return false;
  const auto ready = ChainReady(work);
  return ready && *ready;
}

ChainResult Finish(Work& work) {
  work.result.ok = work.commit();
  if (!work.result.ok) work.result.role_created = false;
  return work.result;
}

}  // namespace

std::optional<QString> StationCodeFault(const QString& code) {
  if (!station::IsStationSchemaName(code) || code == u"public" || code == u"information_schema" ||
      code.startsWith(u"kelmar_"))
    return QStringLiteral(
               "지점 코드 %1 은 쓸 수 없습니다: 영문 소문자로 시작하는 소문자, 숫자, _ 63자 "
               "이내이고 chain, public, information_schema, pg_..., kelmar_... 가 아니어야 "
               "합니다.")
        .arg(code);
  return std::nullopt;
}

ChainResult InitChain(const QSqlDatabase& db, const PasswordSource& head_office_password) {
  Work work(db);
  if (work.begin()) PrepareChain(work, &head_office_password);
  return Finish(work);
}

ChainResult AddStation(const QSqlDatabase& db, const QString& code, const PasswordSource& password,
                       bool adopt) {
  Work work(db);
  if (!BeginStationCommand(work, code)) return work.result;
  const auto registered = work.value(
      QStringLiteral("SELECT removed_at IS NULL FROM chain.stations WHERE station = ?"), {code});
  const auto role = RoleExists(work, code);
  const auto schema = SchemaExists(work, code);
  if (!work.ok() || !role || !schema) return work.result;
  // A role or schema of that name that the chain did not make is someone else's: never taken,
  // but for a station's schema of a chain set up before kelmar-chain, when asked to adopt it.
  if (!registered && *role) {
    work.fail(QStringLiteral("역할 %1 이(가) 이미 있고 이 체인의 지점이 아닙니다. 다른 지점 코드를 "
                             "쓰십시오.")
                  .arg(code));
    return work.result;
  }
  if (!registered && *schema) {
    if (!adopt) {
      work.fail(QStringLiteral("스키마 %1 이(가) 이미 있고 이 체인의 지점이 아닙니다. 체인 "
                               "이전의 지점 스키마라면 --adopt 로 넘겨받으십시오.")
                    .arg(code));
      return work.result;
    }
    if (!AdoptSchema(work, code)) return work.result;
  }
  if (!*schema) {
    if (!work.run(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %2").arg(code, Owner())))
      return work.result;
    work.did(QStringLiteral("스키마 %1 을 만들었습니다.").arg(code));
  }
  if (!*role && !CreateLoginRole(work, code, password)) return work.result;
  if (!PrepareStation(work, code, *schema)) return work.result;
  if (!work.run(QStringLiteral("INSERT INTO chain.stations (station) VALUES (?) ON CONFLICT "
                               "(station) DO UPDATE SET removed_at = NULL"),
                {code}))
    return work.result;
  work.did(registered && registered->toBool()
               ? QStringLiteral("지점 %1 의 테이블과 트리거를 새 판으로 맞추었습니다.").arg(code)
               : QStringLiteral("지점 %1 을 체인에 더했습니다.").arg(code));
  return Finish(work);
}

ChainResult UpgradeChain(const QSqlDatabase& db) {
  ChainResult all;
  QStringList stations;
  {
    Work work(db);
    if (!work.begin()) return work.result;
    const auto ready = ChainReady(work);
    if (!ready || !*ready) return work.result;
    if (!PrepareChain(work, nullptr)) return work.result;
    QSqlQuery list(work.db());
    if (!list.exec(QStringLiteral("SELECT station FROM chain.stations ORDER BY station"))) {
      work.fail(list.lastError().text());
      return work.result;
    }
    while (list.next()) stations << list.value(0).toString();
    all = Finish(work);
    if (!all.ok) return all;
  }
  // One transaction per station: a station fails alone and the others are kept up to date.
  for (const QString& code : stations) {
    Work work(db);
    if (work.begin() && PrepareStation(work, code, true)) {
      work.did(QStringLiteral("지점 %1 의 테이블과 트리거를 새 판으로 맞추었습니다.").arg(code));
      Finish(work);
    }
    all.done += work.result.done;
    if (!work.result.error.isEmpty()) {
      all.ok = false;
      all.error += QStringLiteral("지점 %1: %2\n").arg(code, work.result.error);
    }
  }
  all.error = all.error.trimmed();
  return all;
}

ChainResult RemoveStation(const QSqlDatabase& db, const QString& code, bool drop_data) {
  Work work(db);
  if (!BeginStationCommand(work, code)) return work.result;
  const auto registered =
      work.value(QStringLiteral("SELECT 1 FROM chain.stations WHERE station = ?"), {code});
  if (!work.ok()) return work.result;
  if (!registered) {
    work.fail(QStringLiteral("%1 은 이 체인의 지점이 아닙니다.").arg(code));
    return work.result;
  }
  const auto role = RoleExists(work, code);
  if (!role) return work.result;
  if (*role) {
    // Its rights go with it; it owns nothing, so nothing else is dropped.
    if (!work.run(QStringLiteral("DROP OWNED BY %1").arg(code)) ||
        !work.run(QStringLiteral("DROP ROLE %1").arg(code)))
      return work.result;
    work.did(QStringLiteral("로그인 역할 %1 을 지웠습니다.").arg(code));
  }
  if (drop_data) {
    if (!work.run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(code)) ||
        !work.run(QStringLiteral("DELETE FROM chain.refused_accounts WHERE station = ?"), {code}) ||
        !work.run(QStringLiteral("DELETE FROM chain.files WHERE station = ?"), {code}) ||
        !work.run(QStringLiteral("DELETE FROM chain.stations WHERE station = ?"), {code}))
      return work.result;
    work.did(QStringLiteral("지점 %1 의 스키마와 자료, 요약을 지웠습니다.").arg(code));
  } else {
    if (!work.run(QStringLiteral("UPDATE chain.stations SET removed_at = now() WHERE station = ? "
                                 "AND removed_at IS NULL"),
                  {code}))
      return work.result;
    work.did(QStringLiteral("지점 %1 의 자료는 스키마 %1 에 그대로 남았습니다 (지우려면 "
                            "--drop-data).")
                 .arg(code));
  }
  return Finish(work);
}

}  // namespace chain
