/*
 * Checks the table of trade codes. Every code maps to a deposit or withdrawal direction, and the
 * helpers turn a direction into its kind code, business code, name and table names. The reverse
 * helpers read a business code or name back to the same direction. The first character alone
 * decides a business code, and anything not marked as a deposit counts as a withdrawal.
 */
#include "trade_codes.h"

#include <gtest/gtest.h>

using namespace station;

TEST(TradeCodes, EachCodeHasItsSideAndTheVanSpellsTheSideOneWay) {
  const struct {
    const char* code;
    Direction direction;
    char kind_code;
    const char* business;
    const char16_t* name;
  } cases[] = {
      {"91", Direction::Deposit, '3', "300", u"입금"},
      {"70", Direction::Deposit, '3', "300", u"입금"},
      {"80", Direction::Deposit, '3', "300", u"입금"},
      {"92", Direction::Withdrawal, '2', "200", u"출금"},
      {"01", Direction::Withdrawal, '2', "200", u"출금"},
  };
  // The table must have exactly as many entries as the cases here, so every code in it is tested.
  ASSERT_EQ(TradeCodes().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const TradeCode* trade = FindTradeCode(QByteArrayView(c.code));
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->direction, c.direction);
    EXPECT_EQ(KindCodeOf(trade->direction), c.kind_code);
    EXPECT_EQ(BusinessCodeOf(trade->direction), c.business);
    EXPECT_EQ(DirectionName(trade->direction), QStringView(c.name));
    // What the receive side reads back is the side it was written from.
    EXPECT_EQ(DirectionOfBusiness(c.business), c.direction);
    EXPECT_EQ(DirectionOfName(QStringView(c.name)), c.direction);
    EXPECT_EQ(DataTableOf(c.direction), trade->data_table);
    EXPECT_EQ(HistoryTableOf(c.direction), trade->history_table);
  }
}

// Only a leading '3' means deposit. Every other business code, including an empty one or one
// starting with a space, reads as withdrawal, and so does an empty name.
TEST(TradeCodes, ABusinessCodeIsReadByItsFirstCharacter) {
  const struct {
    const char* business;
    Direction direction;
  } cases[] = {
      {"300", Direction::Deposit},    {"310", Direction::Deposit},
      {"3", Direction::Deposit},      {"200", Direction::Withdrawal},
      {"250", Direction::Withdrawal}, {"030", Direction::Withdrawal},
      {"", Direction::Withdrawal},    {" 30", Direction::Withdrawal},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DirectionOfBusiness(c.business), c.direction) << '"' << c.business << '"';
  EXPECT_EQ(DirectionOfName(u""), Direction::Withdrawal);
}
