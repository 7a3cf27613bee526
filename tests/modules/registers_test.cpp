// The branch's registers: institution codes in the station's layout, duplicates refused, an
// institution with transfers only closed (and then prepared no more), trade names, and saved
// groups with this time's amounts from a list.
#include "database.h"
#include "registers/account_groups.h"
#include "registers/institutions.h"
#include "registers/trade_names.h"
#include "tables.h"
#include "temp_station.h"
#include "transfer/account_sources.h"
#include "transfer/prepare_transfer.h"
#include "transfer/transfer_rows.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

using station::Direction;
using station::TransferLayout;

// Lets gtest print a QString as its text when an expectation on one fails.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// A valid deposit institution with trade code 91. Tests change one field of it to provoke a single
// fault.
registers::Institution Deposit(const QString& code) {
  return {code, u"도람상사"_qs, Direction::Deposit, u"91"_qs, u"02-123-4567"_qs, {}, {}};
}

class Registers : public ::testing::Test {
 protected:
  void SetUp() override {
    st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}});
    db = st.createDatabase();
  }
  void TearDown() override { db = QSqlDatabase(); }

  TempStation st;
  QSqlDatabase db;
};

// Numbered stations use 7-character codes, and letters are allowed, as "AB00001" shows. Lettered
// stations use 8 characters. A hyphen or path characters in the code are refused. The trade code
// must belong to the institution's side and be known, so 01 and 55 fail for a deposit institution.
TEST(InstitutionCheck, CodesFollowTheLayoutAndTradeCodesTheSide) {
  struct Case {
    TransferLayout layout;
    const char16_t* code;
    const char16_t* trade;
    bool ok;
  };
  const Case cases[] = {
      {TransferLayout::Numbered, u"1000001", u"91", true},
      {TransferLayout::Numbered, u"AB00001", u"91", true},
      {TransferLayout::Numbered, u"10000001", u"91", false},  // a lettered station's width
      {TransferLayout::Lettered, u"10000001", u"91", true},
      {TransferLayout::Lettered, u"1000001", u"91", false},
      {TransferLayout::Numbered, u"100-001", u"91", false},
      {TransferLayout::Numbered, u"../0001", u"91", false},
      {TransferLayout::Numbered, u"1000001", u"01", false},  // a withdrawal code for a deposit one
      {TransferLayout::Numbered, u"1000001", u"55", false},
  };
  for (const Case& c : cases) {
    registers::Institution i = Deposit(QString::fromUtf16(c.code));
    i.trade_code = QString::fromUtf16(c.trade);
    // CheckInstitution returns a message only when it finds a fault, so having no value means the
    // institution is valid.
    EXPECT_EQ(!registers::CheckInstitution(i, c.layout).has_value(), c.ok)
        << i.code.toStdString() << " " << i.trade_code.toStdString();
  }
  registers::Institution unnamed = Deposit(u"1000001"_qs);
  unnamed.name.clear();
  EXPECT_EQ(registers::CheckInstitution(unnamed, TransferLayout::Numbered),
            u"거래처명을 입력하십시오."_qs);
  registers::Institution two_lines = Deposit(u"1000001"_qs);
  two_lines.memo = u"첫줄\n둘째줄"_qs;
  // A memo that spans two lines is refused.
  EXPECT_TRUE(registers::CheckInstitution(two_lines, TransferLayout::Numbered));
}

// Imitates an older station: the three register tables are dropped, while the trade row stays, and
// listing must then fail. Removing schema version 4 makes CreateStationSchema run that step again.
// The step must recreate the tables and leave the existing trade name in place.
TEST_F(Registers, AStationMadeBeforeTheRegistersGetsTheirTablesAndKeepsItsRows) {
  QSqlQuery q(db);
  for (const char16_t* table : {u"account_group_member", u"account_group", u"institution"})
    ASSERT_TRUE(q.exec(u"DROP TABLE "_qs + QString::fromUtf16(table)));
  ASSERT_TRUE(q.exec(u"INSERT INTO trade (trade_code, trade_name) VALUES ('91', '일반입금')"_qs));
  EXPECT_FALSE(registers::ListInstitutions(db, std::nullopt, true));
  ASSERT_TRUE(q.exec(u"DELETE FROM schema_version WHERE version = 4"_qs));
  QString error;
  ASSERT_TRUE(station::CreateStationSchema(db, &error)) << error.toStdString();
  EXPECT_TRUE(registers::AddInstitution(db, TransferLayout::Numbered, Deposit(u"1000001"_qs)).ok);
  EXPECT_EQ(registers::TradeNames(db).value(u"91"_qs), u"일반입금"_qs);
}

// The refusal names the institution already registered under the code, and that record keeps its
// name.
TEST_F(Registers, ADuplicateCodeIsRefusedAndTheFirstStays) {
  ASSERT_TRUE(registers::AddInstitution(db, TransferLayout::Numbered, Deposit(u"1000001"_qs)).ok);
  registers::Institution other = Deposit(u"1000001"_qs);
  other.name = u"다른상사"_qs;
  const auto r = registers::AddInstitution(db, TransferLayout::Numbered, other);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, u"기관코드 1000001은(는) 이미 등록된 거래처(도람상사)입니다."_qs);
  EXPECT_EQ(registers::FindInstitution(db, u"1000001"_qs)->name, u"도람상사"_qs);
}

// 1000001 gets a saved transfer, and 1000002 gets only a saved group. Deleting is refused for
// 1000001 because of its transfer.
TEST_F(Registers, AnInstitutionWithTransfersIsOnlyClosedAndThenPreparedNoMore) {
  const TransferLayout layout = TransferLayout::Numbered;
  ASSERT_TRUE(registers::AddInstitution(db, layout, Deposit(u"1000001"_qs)).ok);
  ASSERT_TRUE(registers::AddInstitution(db, layout, Deposit(u"1000002"_qs)).ok);
  ASSERT_TRUE(registers::SaveGroup(db, layout,
                                   {u"1000002"_qs,
                                    u"급여"_qs,
                                    Direction::Deposit,
                                    {},
                                    {{u"110200300001"_qs, u"1000"_qs, {}}}},
                                   false)
                  .ok);
  const transfer::TransferRequest request{Direction::Deposit, u"1000001"_qs, u"91"_qs,
                                          u"20261216"_qs};
  const auto accounts = transfer::CheckAccountLines({{1, u"110200300001"_qs, u"1000"_qs}}, layout);
  ASSERT_TRUE(transfer::SaveTransfer(st.root(), db, layout, request, accounts, false).ok);

  const auto refused = registers::DeleteInstitution(db, u"1000001"_qs);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error.contains(u"삭제할 수 없습니다"_qs)) << refused.error.toStdString();
  EXPECT_TRUE(registers::FindInstitution(db, u"1000001"_qs));

  // After closing, ListInstitutions leaves out closed institutions when its last argument is
  // false, giving 1, and includes them when it is true, giving 2.
  ASSERT_TRUE(registers::SetInstitutionClosed(db, u"1000001"_qs, u"20261217"_qs).ok);
  EXPECT_TRUE(registers::ListInstitutions(db, Direction::Deposit, false)->size() == 1);
  EXPECT_TRUE(registers::ListInstitutions(db, Direction::Deposit, true)->size() == 2);
  // Even with replace set, a closed institution cannot be prepared. The error gives the close date
  // as 2026-12-17, and the transfer already saved stays listed once.
  const auto again = transfer::SaveTransfer(st.root(), db, layout, request, accounts, true);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, u"기관코드 1000001(도람상사)은(는) 2026-12-17에 해지된 거래처입니다."_qs);
  EXPECT_EQ(transfer::TransfersOfFile(db, u"20261216"_qs, u"1000001"_qs).size(), 1);

  // One without transfers goes, and its groups with it.
  ASSERT_TRUE(registers::DeleteInstitution(db, u"1000002"_qs).ok);
  EXPECT_FALSE(registers::FindInstitution(db, u"1000002"_qs));
  EXPECT_TRUE(registers::ListGroups(db, u"1000002"_qs, std::nullopt)->isEmpty());
  auto members = station::SelectWhere(db, station::Table::account_group_member, {u"account"_qs},
                                      {{u"gikwan_code"_qs, u"1000002"_qs}});
  ASSERT_TRUE(members);
  EXPECT_FALSE(members->next());
}

// Saving a name for 91 a second time replaces the first name. A code that is not known, 55, is
// refused, and so is an empty name for 70.
TEST_F(Registers, TradeNamesOfTheStationsCodesOnly) {
  ASSERT_TRUE(registers::SaveTradeName(db, u"91"_qs, u"급여이체"_qs).ok);
  ASSERT_TRUE(registers::SaveTradeName(db, u"91"_qs, u"대량입금"_qs).ok);
  EXPECT_FALSE(registers::SaveTradeName(db, u"55"_qs, u"없는업무"_qs).ok);
  EXPECT_FALSE(registers::SaveTradeName(db, u"70"_qs, QString()).ok);
  const auto entries = registers::ListTradeNames(db);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 5);
  EXPECT_EQ(entries->first().name, u"대량입금"_qs);
  // TradeLabel joins the code and its name, or gives the code alone when it has no name, as 70
  // does.
  EXPECT_EQ(registers::TradeLabel(u"91"_qs, registers::TradeNames(db)), u"91 대량입금"_qs);
  EXPECT_EQ(registers::TradeLabel(u"70"_qs, registers::TradeNames(db)), u"70"_qs);
}

TEST_F(Registers, GroupsFollowThePrepareRulesWithAmountsLeftForEachTime) {
  const TransferLayout layout = TransferLayout::Numbered;
  ASSERT_TRUE(registers::AddInstitution(db, layout, Deposit(u"1000001"_qs)).ok);
  registers::AccountGroup g{u"1000001"_qs, u"급여"_qs, Direction::Deposit, {}, {}};
  g.members = {{u"110-200-300001"_qs, u"1,000"_qs, u"김"_qs},
               {u"110200300002"_qs, QString(), u"이"_qs},
               {u"110200300001"_qs, u"5"_qs, {}}};
  auto r = registers::SaveGroup(db, layout, g, false);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains(u"3행 계좌번호: 중복된 계좌번호입니다. (1행과 같음)"_qs))
      << r.error.toStdString();
  g.members.removeLast();
  ASSERT_TRUE(registers::SaveGroup(db, layout, g, false).ok);
  // A second save of the same name is refused when replace is false.
  EXPECT_FALSE(registers::SaveGroup(db, layout, g, false).ok);  // the name is taken
  g.side = Direction::Withdrawal;
  // Even with replace, the group's side must match its institution's side.
  EXPECT_FALSE(registers::SaveGroup(db, layout, g, true).ok);  // a deposit institution

  // The members are loaded in their saved form: the account without hyphens and the amount without
  // grouping.
  const auto loaded = registers::LoadGroup(db, u"1000001"_qs, u"급여"_qs);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->members.size(), 2);
  EXPECT_EQ(loaded->members[0].account, u"110200300001"_qs);
  EXPECT_EQ(loaded->members[0].amount, u"1000"_qs);
  EXPECT_EQ(loaded->members[1].amount, QString());
  EXPECT_EQ(loaded->members[1].memo, u"이"_qs);

  // This time's amounts: every account of the list must be the group's.
  QString error;
  // The list's own line numbers are used in faults. A member missing from the list gets an empty
  // amount, and list order does not decide member order.
  const auto lines =
      registers::AmountsFromList(*loaded, {{2, u"110200300002"_qs, u"700"_qs}}, layout, &error);
  ASSERT_TRUE(lines) << error.toStdString();
  EXPECT_EQ(lines->at(0).amount, QString());  // not in the list: the clerk gives it or drops it
  EXPECT_EQ(lines->at(1).amount, u"700"_qs);
  EXPECT_FALSE(registers::AmountsFromList(
      *loaded, {{2, u"110200300002"_qs, u"700"_qs}, {3, u"999999999"_qs, u"1"_qs}}, layout,
      &error));
  EXPECT_EQ(error, u"3행 계좌번호: 999999999은(는) 그룹 '급여'에 없는 계좌입니다."_qs);
  EXPECT_FALSE(
      registers::AmountsFromList(*loaded, {{2, u"110200300002"_qs, u"-5"_qs}}, layout, &error));
  EXPECT_EQ(error, u"2행 금액: 금액은 0보다 커야 합니다."_qs);

  // A list for a new group: checked by the same rules, the list's own line numbers in faults.
  QStringList faults;
  const auto members = registers::MembersFromLines(
      {{2, u"110200300003"_qs, QString()}, {3, u"abc"_qs, u"1"_qs}}, layout, &faults);
  EXPECT_FALSE(members);
  EXPECT_EQ(faults, QStringList{u"3행 계좌번호: 계좌번호는 숫자만 입력하십시오."_qs});
}

// Exports a group with GroupTable and WriteCsv, reads it with ReadAccountsFile, and checks it with
// MembersFromLines. The accounts come back unchanged, and the empty amount stays empty.
TEST_F(Registers, ExportedGroupReadsBackAsTheSameAccounts) {
  const TransferLayout layout = TransferLayout::Numbered;
  ASSERT_TRUE(registers::AddInstitution(db, layout, Deposit(u"1000001"_qs)).ok);
  const registers::AccountGroup g{
      u"1000001"_qs,
      u"급여"_qs,
      Direction::Deposit,
      {},
      {{u"110200300001"_qs, u"1000"_qs, {}}, {u"110200300002"_qs, QString(), {}}}};
  QString error;
  ASSERT_TRUE(station::WriteCsv(registers::GroupTable(g), st.path(u"g.csv"_qs), &error));
  const auto lines = transfer::ReadAccountsFile(st.path(u"g.csv"_qs), &error);
  ASSERT_TRUE(lines) << error.toStdString();
  QStringList faults;
  const auto members = registers::MembersFromLines(*lines, layout, &faults);
  ASSERT_TRUE(members) << faults.join(u'\n').toStdString();
  ASSERT_EQ(members->size(), 2);
  EXPECT_EQ(members->at(0).account, u"110200300001"_qs);
  EXPECT_EQ(members->at(0).amount, u"1000"_qs);
  EXPECT_EQ(members->at(1).amount, QString());
}

}  // namespace
