// Prepared files go the whole way: prepared as a clerk prepares them, sent by the link program to
// the VAN host simulator, the bank's results fetched and imported; every account gets its result
// and the viewer's counts are the host's. A saved group goes the same way from kelmar-transfer.
#include "link_test_station.h"
#include "registers/account_groups.h"
#include "registers/institutions.h"
#include "transfer/prepare_transfer.h"
#include "transfer/transfer_rows.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <iostream>

using station::Direction;
using station::TransferLayout;
using vanlink::LinkSessionTestAccess;

// Lets gtest print a QString as its text when an expectation on one fails.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// Every file in this suite is prepared for this one day, so each listing asks for this date only.
const QString kTradeDate = u"20261216"_qs;

// One prepared file: its trade code and side, how many account lines it has, and whether the
// amounts go up to the layout's limits.
struct FileCase {
  const char* trade_code;
  Direction direction;
  int records;
  bool largest_amounts;
};

// Every trade code, one record, exactly 12 and 13 records, the largest amounts the layout holds.
const FileCase kFiles[] = {
    {"91", Direction::Deposit, 1, true},      {"70", Direction::Deposit, 12, false},
    {"80", Direction::Deposit, 13, false},    {"92", Direction::Withdrawal, 13, true},
    {"01", Direction::Withdrawal, 12, false},
};

// The counts and amounts from one result trailer, compared field by field with the viewer's
// summary.
struct HostTotals {
  qint64 accepted_count = 0, accepted_amount = 0, refused_count = 0, refused_amount = 0;
};

// Reads a fixed-width field by its position. Spaces are trimmed, and text that is not a number
// reads as 0.
qint64 Number(const QByteArray& line, int pos, int width) {
  return line.mid(pos, width).trimmed().toLongLong();
}

// The trailers of the result files the host made, by institution code.
QMap<QString, HostTotals> HostResults(const LinkTestStation& t, TransferLayout layout) {
  // Walks every "*-result.dat" file the simulator wrote and skips files that cannot be opened. The
  // last trailer line found in a file decides its totals, and a file with no trailer gives zeros.
  // Numbered trailers start with "33", while lettered trailers start with 'E' and add two count
  // fields and two amount fields into the accepted totals.
  QMap<QString, HostTotals> out;
  QDirIterator it(t.station.path(u"vanhost-data/files"_qs), {u"*-result.dat"_qs}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QByteArray header = lines.value(0);
    HostTotals totals;
    for (const QByteArray& line : lines) {
      if (layout == TransferLayout::Numbered && line.startsWith("33")) {
        totals = {Number(line, 20, 6), Number(line, 26, 12), Number(line, 38, 6),
                  Number(line, 44, 12)};
      } else if (layout == TransferLayout::Lettered && line.startsWith('E')) {
        totals = {Number(line, 27, 6) + Number(line, 45, 6),
                  Number(line, 33, 12) + Number(line, 51, 12), Number(line, 63, 5),
                  Number(line, 68, 10)};
      }
    }
    // The institution code is read from the header at the layout's code width, 7 characters for
    // numbered and 8 for lettered, which matches institution().
    const QByteArray code =
        layout == TransferLayout::Numbered ? header.mid(19, 7) : header.mid(3, 8);
    out.insert(QString::fromLatin1(code), totals);
  }
  return out;
}

class RoundTrip : public ::testing::TestWithParam<const char*> {
 protected:
  // The test parameter is the firm kind written to the configuration, and it selects the layout.
  TransferLayout layout() const { return station::TransferLayoutForFirmKind(GetParam()); }

  QString institution(int index) const {
    // index + 1 is padded with zeros to the code width, so index 0 gives "0000001" when numbered
    // and "00000001" when lettered.
    return QString::number(index + 1).rightJustified(station::InstitutionCodeWidth(layout()), u'0');
  }

  // Accounts end in every digit: 7 is refused by the bank, 8 goes to the member bank (lettered).
  transfer::CheckedAccounts Accounts(int index, const FileCase& f) const {
    // With the largest amounts, the amount per line is capped at kMaxTotalAmount / records, so the
    // file total stays within the trailer's limit. The amounts then go down by one per line.
    // Otherwise file index 1 uses 2000, 2001, and so on.
    const qint64 amount = f.largest_amounts ? std::min(station::MaxAmount(layout()),
                                                       station::kMaxTotalAmount / f.records)
                                            : 1000 * (index + 1);
    // Each account is "55", then the file index, then the line index in eight digits. With 12 or
    // 13 lines, every last digit from 0 to 9 appears, so each file has an account ending in 7.
    QList<transfer::InputLine> lines;
    for (int i = 0; i < f.records; ++i)
      lines.append({i + 1, u"55%1%2"_qs.arg(index).arg(i, 8, 10, QLatin1Char('0')),
                    QString::number(f.largest_amounts ? amount - i : amount + i)});
    return transfer::CheckAccountLines(lines, layout());
  }

  bool connectAndOpen() { return t.connectLink() && t.openBusinessDay(); }

  // The session counts as finished only when the socket has left the connected state and the
  // transcript shows a CLOSE line.
  bool waitClosed() {
    return LinkTestStation::waitUntil([&] {
      return t.session().socket().state() != QAbstractSocket::ConnectedState &&
             !t.transcript().filter(QRegularExpression(u"^CLOSE"_qs)).isEmpty();
    });
  }

  // "송신목록요청" lists exactly the prepared files, "데이타 송신" sends them all; then the list of
  // the day, every result file fetched and booked.
  void SendAndReceive(int files, const QSqlDatabase& db) {
    // The send session first lists what is waiting, one grid row per prepared file plus one more,
    // and then sends everything. After it, every history row must be Sent.
    ASSERT_TRUE(connectAndOpen());
    t.session().FlatButton2Click();
    ASSERT_EQ(t.ui.rowCount(vanlink::LinkGrid::StringGrid1), files + 1);
    t.session().FlatButton7Click();
    ASSERT_TRUE(LinkTestStation::waitUntil([&] {
      return t.ui.memo_history.contains(u"모든파일을 송신했습니다!!!"_qs);
    })) << t.ui.memo_history.join(u'\n').toStdString();
    ASSERT_TRUE(waitClosed());
    auto sent = transfer::ListTransfers(db, kTradeDate, kTradeDate, std::nullopt);
    ASSERT_TRUE(sent);
    for (const transfer::TransferSummary& s : *sent)
      EXPECT_EQ(s.state, transfer::TransferState::Sent) << s.institution_code.toStdString();

    // The receive session runs separately. It sets the date to the clock's day and list kind 0 and
    // fires both change handlers before asking for the list. It waits for the list to be
    // acknowledged before fetching the result files.
    ASSERT_TRUE(connectAndOpen());
    t.ui.from_date = t.clock.now().date();
    t.ui.list_kind_index = 0;
    t.session().DateTimePicker1Change();
    t.session().ComboBox1Change();
    t.session().FlatButton3Click();
    ASSERT_TRUE(LinkTestStation::waitUntil([&] {
      return LinkSessionTestAccess::awaited_reply(t.session()) ==
             vanlink::AwaitedReply::ListAcknowledged;
    }));
    t.session().FlatButton4Click();
    ASSERT_TRUE(LinkTestStation::waitUntil([&] {
      return t.ui.noticeTexts().contains(u"수신 작업이 완료되었습니다."_qs);
    })) << t.ui.memo_history.join(u'\n').toStdString();
    ASSERT_TRUE(waitClosed());
    // No step of either session may have logged a FAULT line.
    for (const QString& line : t.transcript())
      EXPECT_FALSE(line.startsWith(u"FAULT"_qs)) << line.toStdString();
  }

  LinkTestStation t;
};

TEST_P(RoundTrip, EveryAccountGetsItsResultAndTheViewerCountsAreTheHosts) {
  t.writeConfig(u"AB12"_qs, u"pass1234"_qs, u"0880"_qs, QString::fromLatin1(GetParam()));
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.makeSession();
  // The database is opened under the name "prepare".
  QSqlDatabase db = t.station.createDatabase(u"prepare"_qs);

  QMap<QString, transfer::CheckedAccounts> prepared;
  // Each file case gets its own institution code, so every file has its own path and result. The
  // checked lines are kept to compare with what gets booked.
  for (int i = 0; i < static_cast<int>(std::size(kFiles)); ++i) {
    const FileCase& f = kFiles[i];
    const transfer::CheckedAccounts accounts = Accounts(i, f);
    ASSERT_TRUE(accounts.ok()) << f.trade_code;
    const auto r = transfer::SaveTransfer(
        t.station.root(), db, layout(),
        {f.direction, institution(i), QString::fromLatin1(f.trade_code), kTradeDate}, accounts,
        false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    prepared.insert(institution(i), accounts);
  }

  SendAndReceive(static_cast<int>(std::size(kFiles)), db);

  const QMap<QString, HostTotals> host = HostResults(t, layout());
  const auto viewed = transfer::ListTransfers(db, kTradeDate, kTradeDate, std::nullopt);
  ASSERT_TRUE(viewed);
  ASSERT_EQ(viewed->size(), static_cast<qsizetype>(std::size(kFiles)));
  for (const transfer::TransferSummary& s : *viewed) {
    SCOPED_TRACE(s.institution_code.toStdString() + " " + s.trade_code.toStdString());
    const auto accounts = transfer::TransferAccounts(db, s);
    ASSERT_TRUE(accounts);
    const transfer::CheckedAccounts& in = prepared.value(s.institution_code);
    ASSERT_EQ(accounts->size(), in.lines.size());
    // Every account must get a result. Only those ending in 7 are refused, with code 07, and all
    // the others get 00.
    for (const transfer::AccountResultRow& a : *accounts) {
      EXPECT_TRUE(a.has_result) << a.account.toStdString();
      EXPECT_EQ(a.refused, a.account.trimmed().endsWith(u'7')) << a.account.toStdString();
      EXPECT_EQ(a.result_code, a.refused ? u"07"_qs : u"00"_qs);
    }
    EXPECT_EQ(s.state, transfer::TransferState::ResultsReceived);
    // The requested figures come from preparation, and the accepted and refused figures must equal
    // the host's trailer.
    EXPECT_EQ(s.requested_count, in.lines.size());
    EXPECT_EQ(s.requested_amount, in.total_amount);
    ASSERT_TRUE(host.contains(s.institution_code));
    const HostTotals& h = host.value(s.institution_code);
    EXPECT_EQ(s.accepted_count, h.accepted_count);
    EXPECT_EQ(s.accepted_amount, h.accepted_amount);
    EXPECT_EQ(s.refused_count, h.refused_count);
    EXPECT_EQ(s.refused_amount, h.refused_amount);
    // Prints one table row per file, showing each booked figure beside the host's.
    std::cout << "| " << (layout() == TransferLayout::Numbered ? "numbered" : "lettered") << " | "
              << s.trade_code.toStdString() << " | "
              << station::DirectionName(s.direction).toStdString() << " | " << s.requested_count
              << " | " << s.requested_amount << " | " << s.accepted_count << " / "
              << h.accepted_count << " | " << s.accepted_amount << " / " << h.accepted_amount
              << " | " << s.refused_count << " / " << h.refused_count << " | " << s.refused_amount
              << " / " << h.refused_amount << " |\n";
  }
}

// Payroll from a saved group: the group's usual amounts, one member's amount of this time from a
// list, prepared by kelmar-transfer without a window.
TEST_P(RoundTrip, AGroupTransferPreparedByTheToolIsBookedWithTheHostsCounts) {
  t.writeConfig(u"AB12"_qs, u"pass1234"_qs, u"0880"_qs, QString::fromLatin1(GetParam()));
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.makeSession();
  QSqlDatabase db = t.station.createDatabase(u"prepare"_qs);
  const QString code = institution(0);
  ASSERT_TRUE(registers::AddInstitution(
                  db, layout(), {code, u"도람상사"_qs, Direction::Deposit, u"70"_qs, {}, {}, {}})
                  .ok);
  registers::AccountGroup payroll{code, u"12월 급여"_qs, Direction::Deposit, {}, {}};
  for (int i = 0; i < 14; ++i)
    payroll.members.append({u"66%1"_qs.arg(i, 8, 10, QLatin1Char('0')),
                            i == 3 ? QString() : QString::number(100000 + i),
                            {}});
  const auto saved = registers::SaveGroup(db, layout(), payroll, false);
  ASSERT_TRUE(saved.ok) << saved.error.toStdString();
  // The list gives amounts only for 6600000003 and 6600000007.
  t.station.writeCp949(u"amounts.csv"_qs, u"계좌번호,금액\n6600000003,250000\n6600000007,1\n"_qs);

  QProcess tool;
  tool.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer"),
             {u"prepare"_qs, t.station.path(), u"--direction"_qs, u"deposit"_qs,
              u"--institution"_qs, code, u"--trade-code"_qs, u"70"_qs, u"--date"_qs, kTradeDate,
              u"--group"_qs, payroll.name, u"--past-date"_qs, t.station.path(u"amounts.csv"_qs)});
  ASSERT_TRUE(tool.waitForFinished(30000));
  // The list names two members; the others keep no amount of this time, so nothing is written.
  EXPECT_EQ(tool.exitCode(), 1) << tool.readAllStandardError().toStdString();
  EXPECT_TRUE(transfer::TransfersOfFile(db, kTradeDate, code).isEmpty());

  // Without the list, the group's usual amounts alone are used.
  tool.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer"),
             {u"prepare"_qs, t.station.path(), u"--direction"_qs, u"deposit"_qs,
              u"--institution"_qs, code, u"--trade-code"_qs, u"70"_qs, u"--date"_qs, kTradeDate,
              u"--group"_qs, payroll.name, u"--past-date"_qs});
  ASSERT_TRUE(tool.waitForFinished(30000));
  // Member 4 has no usual amount: the group alone cannot be prepared either.
  EXPECT_EQ(tool.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(u"4행 금액"_qs));

  // Once member 4 has an amount and the group is saved again with replace, the tool succeeds with
  // exit code 0.
  payroll.members[3].amount = u"250000"_qs;
  ASSERT_TRUE(registers::SaveGroup(db, layout(), payroll, true).ok);
  tool.start(QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer"),
             {u"prepare"_qs, t.station.path(), u"--direction"_qs, u"deposit"_qs,
              u"--institution"_qs, code, u"--trade-code"_qs, u"70"_qs, u"--date"_qs, kTradeDate,
              u"--group"_qs, payroll.name, u"--past-date"_qs});
  ASSERT_TRUE(tool.waitForFinished(30000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  SendAndReceive(1, db);

  const QMap<QString, HostTotals> host = HostResults(t, layout());
  const auto viewed = transfer::ListTransfers(db, kTradeDate, kTradeDate, std::nullopt);
  ASSERT_TRUE(viewed);
  ASSERT_EQ(viewed->size(), 1);
  const transfer::TransferSummary& s = viewed->first();
  EXPECT_EQ(s.state, transfer::TransferState::ResultsReceived);
  EXPECT_EQ(s.requested_count, 14);
  // Among accounts ending 0 to 13, only 6600000007 ends in 7.
  EXPECT_EQ(s.refused_count, 1);  // the account ending in 7
  ASSERT_TRUE(host.contains(code));
  const HostTotals& h = host.value(code);
  EXPECT_EQ(s.accepted_count, h.accepted_count);
  EXPECT_EQ(s.accepted_amount, h.accepted_amount);
  EXPECT_EQ(s.refused_count, h.refused_count);
  EXPECT_EQ(s.refused_amount, h.refused_amount);
  // Every requested won is either accepted or refused; none is lost between the two.
  EXPECT_EQ(s.accepted_amount + s.refused_amount, s.requested_amount);
}

// Runs each round trip once for firm kind "1" and once for "0", which selects each layout in turn.
INSTANTIATE_TEST_SUITE_P(BothLayouts, RoundTrip, ::testing::Values("1", "0"));

}  // namespace
