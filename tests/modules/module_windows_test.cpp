// The module windows offscreen: the bulk deposit window over a CSV with a bad line, a holiday and
// an existing file; the history viewer's refused accounts, exports and PDF; branch registration's
// checks and its writes that keep every other byte of the settings files.
#include "cp949.h"
#include "recording_message_boxes.h"
#include "registers/account_groups.h"
#include "registers/institutions.h"
#include "tables.h"
#include "temp_station.h"
#include "windows/branch_window.h"
#include "windows/history_window.h"
#include "windows/prepare_window.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// Long work of the windows runs off their thread: the test waits for it as the clerk would.
template <typename Window>
void WaitIdle(const Window& w) {
  // Polls Busy every 10 ms for up to 10 seconds, with qWait processing events so the window's work
  // can finish. A failed ASSERT here returns only from WaitIdle, so the caller's test goes on.
  QElapsedTimer clock;
  clock.start();
  while (w.Busy() && clock.elapsed() < 10000) QTest::qWait(10);
  ASSERT_FALSE(w.Busy());
}

// Reads through the view's model, so it works for any item view. The role defaults to the
// displayed text.
QString Cell(QAbstractItemView* grid, int row, int column, int role = Qt::DisplayRole) {
  return grid->model()->index(row, column).data(role).toString();
}

// A missing child throws runtime_error with its name, which gtest reports as an exception instead
// of the test dereferencing null.
template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (!control) throw std::runtime_error(name);
  return control;
}

class ModuleWindows : public ::testing::Test {
 protected:
  // Every test gets 도람구분=1, trade code 70 named 급여입금, and a holiday 성탄절 eight days ahead.
  void SetUp() override {
    st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}});
    db = st.createDatabase();
    station::InsertByColumn(db, station::Table::trade,
                            {{u"trade_code"_qs, u"70"_qs}, {u"trade_name"_qs, u"급여입금"_qs}});
    station::InsertByColumn(
        db, station::Table::holyday,
        {{u"HolyDate"_qs, holiday.toString(u"yyyyMMdd"_qs)}, {u"Content"_qs, u"성탄절"_qs}});
  }
  void TearDown() override { db = QSqlDatabase(); }

  TempStation st;
  QSqlDatabase db;
  RecordingMessageBoxes boxes;
  const QDate holiday = QDate::currentDate().addDays(8);
  // Members initialize in declaration order, so holiday is set before this path is built from it,
  // e.g. send/202612/24/1000001.dat for 2026-12-24.
  const QString holiday_file = holiday.toString(u"'send/'yyyyMM'/'dd'/1000001.dat'"_qs);
};

TEST_F(ModuleWindows, BulkDepositFromCsvWithABadLineAHolidayAndAnExistingFile) {
  modules::TransferPrepareWindow w(st.root(), db, station::Direction::Deposit, boxes);
  auto* codes = Control<QComboBox>(w, "ComboBox1");
  // Item 0 is 91 without a name, since only code 70 has a row in table trade.
  ASSERT_EQ(codes->count(), 3);  // the deposit side's codes only, named from table trade
  EXPECT_EQ(codes->itemText(1), u"70 급여입금"_qs);
  EXPECT_EQ(codes->itemText(0), u"91"_qs);
  codes->setCurrentIndex(1);
  Control<QLineEdit>(w, "Edit1")->setText(u"1000001"_qs);
  Control<QDateEdit>(w, "DateTimePicker1")->setDate(holiday);
  st.writeCp949(u"a.csv"_qs, u"계좌번호,금액\n110200300001,1000\n110200300002,0\n"_qs);
  // Replacing ask_import_path lets the click load a.csv without a file dialog.
  w.ask_import_path = [&] { return st.path(u"a.csv"_qs); };
  Control<QPushButton>(w, "BitBtn1")->click();
  WaitIdle(w);

  auto* grid = Control<QAbstractItemView>(w, "StringGrid1");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(Cell(grid, 1, 0), u"3"_qs);
  EXPECT_EQ(Cell(grid, 1, 3), u"금액: 금액은 0보다 커야 합니다."_qs);
  Control<QPushButton>(w, "BitBtn5")->click();
  // BitBtn5 saves, but while a row has an error it shows one box and writes no file.
  EXPECT_EQ(boxes.texts(), QStringList{u"오류가 있는 행이 1건 있습니다. 고친 후 저장하십시오."_qs});
  EXPECT_FALSE(QFile::exists(st.path(holiday_file)));

  // The clerk corrects the amount in the grid.
  grid->model()->setData(grid->model()->index(1, 2), u"2500"_qs);
  // Setting the amount to 2500 clears the row's error, and the panel recounts to 1000 + 2500 =
  // 3,500 over 2 rows.
  EXPECT_EQ(Cell(grid, 1, 3), QString());
  EXPECT_EQ(Control<QLabel>(w, "Panel1")->text(), u"건수 2   합계금액 3,500원   오류 0건"_qs);
  boxes.boxes.clear();
  // The holiday question is answered no, so no file is written.
  boxes.answers = {false};
  Control<QPushButton>(w, "BitBtn5")->click();
  EXPECT_EQ(
      boxes.texts(),
      QStringList{u"%1 일자는 휴일(성탄절)입니다.\n그래도 이체파일을 작성하시겠습니까?"_qs.arg(
          holiday.toString(u"yyyy-MM-dd"_qs))});
  EXPECT_FALSE(QFile::exists(st.path(holiday_file)));

  boxes.boxes.clear();
  // Answered yes: two boxes, the question and an information box, and the file exists.
  boxes.answers = {true};
  Control<QPushButton>(w, "BitBtn5")->click();
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Information);
  EXPECT_TRUE(QFile::exists(st.path(holiday_file)));

  // Saving again meets the waiting file: the question names its state, No keeps it.
  boxes.boxes.clear();
  // Yes to the holiday and no to replacing, so the 9000 edit is not written and the file still
  // holds the first row's 1000 as 000000001000.
  boxes.answers = {true, false};
  grid->model()->setData(grid->model()->index(0, 2), u"9000"_qs);
  Control<QPushButton>(w, "BitBtn5")->click();
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_TRUE(boxes.boxes[1].text.contains(u"상태: 송신대기"_qs))
      << boxes.boxes[1].text.toStdString();
  EXPECT_TRUE(st.readBytes(holiday_file).contains("000000001000"));
}

// 대량입금 그룹: the registered institution named with its usual trade code, the group's accounts,
// this time's amounts from a list (an account outside the group refuses the whole list), saved
// by the prepare path.
TEST_F(ModuleWindows, GroupDepositTakesTheGroupAndThisTimesAmounts) {
  const station::TransferLayout layout = station::TransferLayout::Numbered;
  // Institution 1000001 is registered with its usual code 70. Group 급여 has two accounts, and the
  // second has no amount.
  ASSERT_TRUE(
      registers::AddInstitution(
          db, layout,
          {u"1000001"_qs, u"도람상사"_qs, station::Direction::Deposit, u"70"_qs, {}, {}, {}})
          .ok);
  ASSERT_TRUE(registers::SaveGroup(
                  db, layout,
                  {u"1000001"_qs,
                   u"급여"_qs,
                   station::Direction::Deposit,
                   {},
                   {{u"110200300001"_qs, u"1000"_qs, {}}, {u"110200300002"_qs, QString(), {}}}},
                  false)
                  .ok);
  modules::TransferPrepareWindow w(st.root(), db, station::Direction::Deposit, boxes);
  // UseGroups switches the window to group mode, and its objectName changes with it.
  w.UseGroups();
  EXPECT_EQ(w.objectName(), u"TDepGroupFrm"_qs);
  Control<QLineEdit>(w, "Edit1")->setText(u"1000001"_qs);
  // Typing the institution code fills in its name and selects its usual trade code.
  EXPECT_EQ(Control<QLabel>(w, "Label1")->text(), u"도람상사"_qs);
  EXPECT_EQ(Control<QComboBox>(w, "ComboBox1")->currentData().toString(), u"70"_qs);
  Control<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 12, 16));

  Control<QPushButton>(w, "BitBtn7")->click();
  EXPECT_EQ(w.checked().lines.size(), 2);
  EXPECT_EQ(w.checked().fault_count, 1);  // the second member has no usual amount
  // Saving is refused while that fault stands.
  EXPECT_FALSE(w.SaveTransferFile());

  st.writeCp949(u"other.csv"_qs, u"계좌번호,금액\n110200300009,500\n"_qs);
  w.ImportAccountsFile(st.path(u"other.csv"_qs));
  EXPECT_EQ(boxes.boxes.last().text,
            u"2행 계좌번호: 110200300009은(는) 그룹 '급여'에 없는 계좌입니다."_qs);
  EXPECT_EQ(w.checked().fault_count, 1);  // the grid is as it was

  // The list's order differs from the group's, and the amounts add up to 700 + 1500 = 2200.
  st.writeCp949(u"now.csv"_qs, u"계좌번호,금액\n110200300002,700\n110200300001,1500\n"_qs);
  w.ImportAccountsFile(st.path(u"now.csv"_qs));
  ASSERT_TRUE(w.checked().ok());
  EXPECT_EQ(w.checked().total_amount, 2200);
  boxes.answers = {true};  // yes to the past trade date
  ASSERT_TRUE(w.SaveTransferFile()) << boxes.texts().join(u'\n').toStdString();
  EXPECT_TRUE(QFile::exists(st.path(u"send/202612/16/1000001.dat"_qs)));
}

TEST_F(ModuleWindows, HistoryViewerMarksRefusedAccountsAndExports) {
  modules::TransferPrepareWindow prepare(st.root(), db, station::Direction::Withdrawal, boxes);
  Control<QLineEdit>(prepare, "Edit1")->setText(u"2000001"_qs);
  Control<QDateEdit>(prepare, "DateTimePicker1")->setDate(QDate(2026, 12, 16));
  // Three accounts for 1000 + 700 + 300 = 2000, on a date the test treats as past.
  st.writeCp949(u"b.csv"_qs, u"110200300001,1000\n110200300007,700\n110200300003,300\n"_qs);
  prepare.ImportAccountsFile(st.path(u"b.csv"_qs));
  WaitIdle(prepare);
  ASSERT_FALSE(prepare.SaveTransferFile());  // a past date waits for the clerk's yes
  EXPECT_EQ(boxes.texts(), QStringList{u"이체일자 2026-12-16은(는) 지난 날짜입니다.\n"
                                       u"그래도 이체파일을 작성하시겠습니까?"_qs});
  boxes.answers = {true};
  ASSERT_TRUE(prepare.SaveTransferFile());
  // The bank's results as the import books them.
  station::UpdateWhere(db, station::Table::kouthistory, {{u"Status"_qs, u"2"_qs}}, {});
  station::UpdateWhere(db, station::Table::kelmarout,
                       {{u"Send_recv"_qs, u"2"_qs}, {u"result_code"_qs, u"00"_qs}}, {});
  station::UpdateWhere(db, station::Table::kelmarout, {{u"result_code"_qs, u"07"_qs}},
                       {{u"Temp_account"_qs, u"110200300007    "_qs}});

  modules::TransferHistoryWindow w(db, boxes);
  w.SetRange(QDate(2026, 12, 1), QDate(2026, 12, 31), 2);
  w.LoadTransfers();
  auto* list = Control<QTableWidget>(w, "StringGrid1");
  // One transfer: 결과수신, 2 accepted for 1,300 (1000 + 300) and 1 refused for 700.
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 5)->text(), u"결과수신"_qs);
  EXPECT_EQ(list->item(0, 8)->text(), u"2"_qs);
  EXPECT_EQ(list->item(0, 9)->text(), u"1,300"_qs);
  EXPECT_EQ(list->item(0, 10)->text(), u"1"_qs);
  EXPECT_EQ(list->item(0, 11)->text(), u"700"_qs);
  // Loading the details marks refused row 1 불능 with code 07 and colours it (200, 0, 0). Row 0 has
  // no foreground colour set.
  w.OpenTransfer(0);
  WaitIdle(w);
  auto* accounts = Control<QAbstractItemView>(w, "StringGrid2");
  ASSERT_EQ(accounts->model()->rowCount(), 3);
  EXPECT_EQ(Cell(accounts, 1, 5), u"불능"_qs);
  EXPECT_EQ(Cell(accounts, 1, 4), u"07"_qs);
  EXPECT_EQ(Cell(accounts, 1, 6), u"은행 불능 (코드 07)"_qs);
  EXPECT_EQ(Cell(accounts, 0, 6), u"정상 처리"_qs);
  EXPECT_EQ(accounts->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(),
            QColor(200, 0, 0));
  EXPECT_FALSE(accounts->model()->index(0, 1).data(Qt::ForegroundRole).isValid());

  QString target;
  // Every save dialog returns target, so the test picks each export path by setting it, and an
  // empty target acts as a cancel.
  w.ask_save_path = [&](const QString&) { return target; };
  target = st.path(u"list"_qs);
  // The path has no extension, and the CSV export writes list.csv.
  w.ExportList(false);
  WaitIdle(w);
  const QString csv = station::cp949::Decode(st.readBytes(u"list.csv"_qs));
  EXPECT_TRUE(csv.startsWith(u"구분,이체일자,업무구분,업무명,기관코드,상태,의뢰건수"_qs));
  // Requested 3 for 2000, accepted 2 for 1300 and refused 1 for 700, with plain amounts and CRLF
  // line endings.
  EXPECT_TRUE(csv.contains(u"출금,2026-12-16,92,,2000001,결과수신,3,2000,2,1300,1,700\r\n"_qs))
      << csv.toStdString();
  target = st.path(u"accounts.xlsx"_qs);
  // true writes xlsx, a zip archive starting with PK, and false writes CSV.
  w.ExportAccounts(true);
  WaitIdle(w);
  EXPECT_TRUE(st.readBytes(u"accounts.xlsx"_qs).startsWith("PK"));
  target = st.path(u"accounts.csv"_qs);
  w.ExportAccounts(false);
  WaitIdle(w);
  EXPECT_TRUE(station::cp949::Decode(st.readBytes(u"accounts.csv"_qs))
                  .contains(u"2,110200300007,700,,07,불능,은행 불능 (코드 07)\r\n"_qs));
  target = st.path(u"accounts.pdf"_qs);
  w.PrintToPdf();
  WaitIdle(w);
  EXPECT_TRUE(st.readBytes(u"accounts.pdf"_qs).startsWith("%PDF"));
  target.clear();  // cancelled: nothing written, nothing said
  const qsizetype said = boxes.boxes.size();
  w.ExportList(true);
  // Cancelling shows no box.
  EXPECT_EQ(boxes.boxes.size(), said);
}

TEST_F(ModuleWindows, BranchRegistrationChecksFieldsAndKeepsEveryOtherByte) {
  // A cp949 config.ini with a leading comment, a Password key and a second section, all of which
  // must survive the save.
  const QByteArray config = station::cp949::Encode(
      u"; 지점 설정\r\n[지점]\r\nPassword=4719\r\nVOREL_CODE=OLD1\r\n\r\n[기타]\r\nx=1\r\n"_qs);
  st.writeBytes(u"config.ini"_qs, config);
  st.writeBytes(u"com_cfg.ini"_qs, "[TCP/IP]\r\nIp Address=10.0.0.1\r\nPort No=7000\r\n");
  modules::TBranchFrm w(st.root(), boxes);
  EXPECT_EQ(Control<QLineEdit>(w, "Edit1")->text(), u"OLD1"_qs);
  Control<QLineEdit>(w, "Edit1")->setText(u"AB12"_qs);
  Control<QLineEdit>(w, "Edit2")->setText(u"pass1234"_qs);
  Control<QLineEdit>(w, "Edit3")->setText(u"0880"_qs);
  Control<QComboBox>(w, "ComboBox1")->setCurrentIndex(1);
  Control<QLineEdit>(w, "Edit4")->setText(u"127.0.0.1"_qs);

  // Each bad value is tried on its own: the other fields are reset to good values first, so the
  // single warning belongs to that field. The values are a port above 65535, a port with a letter,
  // an address of three parts, a two-digit bank code and a two-character branch code.
  const std::pair<const char*, const char*> bad[] = {
      {"Edit5", "70000"}, {"Edit5", "12a"}, {"Edit4", "127.0.1"}, {"Edit3", "88"}, {"Edit1", "A1"}};
  for (const auto& [edit, value] : bad) {
    Control<QLineEdit>(w, "Edit5")->setText(u"29998"_qs);
    Control<QLineEdit>(w, "Edit4")->setText(u"127.0.0.1"_qs);
    Control<QLineEdit>(w, "Edit3")->setText(u"0880"_qs);
    Control<QLineEdit>(w, "Edit1")->setText(u"AB12"_qs);
    Control<QLineEdit>(w, edit)->setText(QString::fromLatin1(value));
    boxes.boxes.clear();
    EXPECT_FALSE(w.SaveSettings()) << edit << " " << value;
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
    // A refused save leaves config.ini unchanged.
    EXPECT_EQ(st.readBytes(u"config.ini"_qs), config);
  }
  Control<QLineEdit>(w, "Edit1")->setText(u"AB12"_qs);
  ASSERT_TRUE(w.SaveSettings());
  // VOREL_CODE is replaced in place. VOREL_PASS, 은행코드 and 도람구분 are added at the end of [지점],
  // before its blank line, and ComboBox1 index 1 gives 도람구분=0. Password=4719 and [기타] are
  // untouched.
  EXPECT_EQ(station::cp949::Decode(st.readBytes(u"config.ini"_qs)),
            u"; 지점 설정\r\n[지점]\r\nPassword=4719\r\nVOREL_CODE=AB12\r\nVOREL_PASS=pass1234\r\n"
            u"은행코드=0880\r\n도람구분=0\r\n\r\n[기타]\r\nx=1\r\n"_qs);
  // com_cfg.ini gets the new host and port, with the rest of its bytes kept.
  EXPECT_EQ(st.readBytes(u"com_cfg.ini"_qs),
            "[TCP/IP]\r\nIp Address=127.0.0.1\r\nPort No=29998\r\n");
}

}  // namespace
