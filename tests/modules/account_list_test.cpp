// Account lists as clerks and spreadsheet programs make them, through kelmar-transfer prepare: the
// exact rows prepared, or the exact refusal with nothing written. Workbooks are made with a real
// spreadsheet library, and by hand where a damaged one is wanted.
#include "cp949.h"
#include "temp_station.h"
#include "transfer_tool_run.h"

#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringDecoder>
#include <functional>

// Lets gtest print a QString as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// Puts the FF FE byte order mark in front, then copies the UTF-16 code units in the host's byte
// order, two bytes per unit. The result is UTF-16LE on a little-endian host.
QByteArray Utf16Le(const QString& text) {
  QByteArray out("\xFF\xFE", 2);
  out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return out;
}

// A workbook written by the spreadsheet library: `fill` writes the first sheet.
QByteArray LibraryXlsx(const QString& dir,
                       const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill) {
  // Each call writes made.xlsx into the same folder, replacing any earlier one.
  const QString path = dir + QStringLiteral("/made.xlsx");
  lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
  fill(book, workbook_add_worksheet(book, nullptr));
  // If the library fails to close the workbook, an empty array is returned instead of the file's
  // bytes.
  if (workbook_close(book) != LXW_NO_ERROR) return {};
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void Text(lxw_worksheet* s, int row, int col, const char* text) {
  // Casts the plain ints to the library's row and column types.
  worksheet_write_string(s, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), text,
                         nullptr);
}
// The optional format lets a number cell carry a number format, as the date case needs.
void Number(lxw_worksheet* s, int row, int col, double value, lxw_format* format = nullptr) {
  worksheet_write_number(s, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value,
                         format);
}

// A workbook by hand: the parts as given, the usual ones filled in unless left out.
QByteArray HandXlsx(const QString& dir, const QByteArray& sheet_data,
                    const QByteArray& shared = QByteArray(), const QStringList& leave_out = {}) {
  // The sheet part is left open after sheet_data. Callers close it by appending kSheetEnd, or
  // leave it out to make a sheet that is cut short.
  QList<std::pair<QByteArray, QByteArray>> parts = {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<?xml version=\"1.0\"?><worksheet "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheet_data},
  };
  // A default-constructed QByteArray is null, so the shared-strings part is written only when a
  // caller passes one.
  if (!shared.isNull())
    parts.append({"xl/sharedStrings.xml",
                  "<?xml version=\"1.0\"?><sst "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                      shared + "</sst>"});
  const QString path = dir + QStringLiteral("/hand.xlsx");
  // minizip creates a new archive at the path, and each part becomes one deflated entry.
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  for (const auto& [name, bytes] : parts) {
    // Parts named in leave_out are skipped, which is how a workbook lacking a required part is
    // made.
    if (leave_out.contains(QString::fromUtf8(name))) continue;
    zipOpenNewFileInZip64(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Closes sheetData and the worksheet element left open by HandXlsx.
const QByteArray kSheetEnd = "</sheetData></worksheet>";

struct Prepared {
  const char* account;
  qint64 amount;
};

// One list file, the bytes for it, and either the rows expected in kelmarin or the reason for
// refusing it. A null refusal means only the general nothing-written line is checked.
struct ListCase {
  const char* name;
  const char* suffix;  // "csv" or "xlsx"
  std::function<QByteArray(const QString& dir)> bytes;
  QList<Prepared> prepared;  // empty: refused
  const char* refusal;       // the line of standard error that says why
};

QByteArray Csv(const char* text) { return QByteArray(text); }

// Cases are run in order in one test. Each case's bytes are built from the folder they are written
// to, which only the workbook cases use.
QList<ListCase> Cases() {
  return {
      // Headings decide the columns, whatever their order and whatever else the list holds.
      {"employee numbers beside the holder's account",
       "csv",
       [](auto&) {
         // CP949 with CRLF line ends. A quoted "1,500" reads as 1500, and the 원 after 700 is
         // accepted.
         return station::cp949::Encode(
             u"사번,성명,은행,예금주계좌,금액\r\n1001,홍길동,088,110200300001,\"1,500\"\r\n"
             u"1002,김철수,004,0012345671,700원\r\n"_qs);
       },
       {{"110200300001", 1500}, {"0012345671", 700}},
       nullptr},
      {"bank code before the account, unit in the amount heading",
       "csv",
       [](auto&) {
         // A UTF-8 byte order mark, and single-digit bank codes with the account column after
         // them. 1000.00 reads as 1000, because only a non-zero fraction, as in 12.50, is refused.
         return QByteArray(
             "\xEF\xBB\xBF"
             "성명,은행,계좌번호,이체금액(원)\n홍길동,88,110200300001,1000.00\n김철수,4,"
             "110200300002,20\n");
       },
       {{"110200300001", 1000}, {"110200300002", 20}},
       nullptr},
      {"only the amount heading is known",
       "csv",
       [](auto&) { return Csv("name,bank,holder,amount\nA,88,110200300001,10\n"); },
       {},
       "1행: 제목 줄에 계좌번호 열이 없습니다. 계좌번호 열과 금액 열의 제목을 모두 적으십시오 "
       "(예: 계좌번호, 금액)."},
      {"two account columns",
       "csv",
       [](auto&) { return Csv("입금계좌,금액,출금계좌\n110200300001,10,110200300009\n"); },
       {},
       "1행 3열: 계좌번호 열이 1열과 3열 두 개입니다. 하나만 두십시오."},
      {"a value under no heading",
       "csv",
       [](auto&) { return Csv("계좌번호,금액\n110200300001,10\n110200300002,20,memo\n"); },
       {},
       "3행 3열: 제목이 없는 열에 값이 있습니다."},
      {"a name with neither account nor amount",
       "csv",
       [](auto&) { return Csv("성명,계좌번호,금액\nA,110200300001,10\nB,,\n"); },
       {},
       "3행 2열: 계좌번호와 금액이 비어 있는데 다른 칸에 값이 있습니다."},
      // Without a heading: exactly two columns.
      {"a thousands separator without quotes",
       "csv",
       [](auto&) { return Csv("1234567890,1,000\n"); },
       {},
       "1행 3열: 제목 줄이 없는 목록은 계좌번호와 금액 두 칸만 쓸 수 있습니다. 다른 칸이 있으면 "
       "첫 줄에 열 제목(계좌번호, 금액 등)을 적으십시오."},
      {"CR line ends, tabs, an empty last cell, blank lines",
       "csv",
       [](auto&) { return Csv("110200300001\t100\r\r110200300002\t223,456\t\r110200300003\t789"); },
       {{"110200300001", 100}, {"110200300002", 223456}, {"110200300003", 789}},
       nullptr},
      {"Excel's =\"0012\" and a quoted field over two lines",
       "csv",
       [](auto&) {
         // A doubled quote inside a quoted field stands for one quote, so the second cell becomes
         // ="0000123456". Both accounts keep their leading zeros.
         return Csv(
             "성명,계좌번호,금액\n\"홍\n길동\",=\"0012345671\",10\n김,\"=\"\"0000123456\"\"\","
             "20\n");
       },
       {{"0012345671", 10}, {"0000123456", 20}},
       nullptr},
      {"UTF-16 with its byte order mark; largest amount",
       "csv",
       [](auto&) { return Utf16Le(u"계좌번호\t금액\r\n110200300001\t999,999,999,999\r\n"_qs); },
       {{"110200300001", 999'999'999'999}},
       nullptr},
      {"UTF-16 without a byte order mark",
       "csv",
       [](auto&) { return Utf16Le(u"110200300001,10\r\n"_qs).mid(2); },
       {},
       "1행: 텍스트 파일이 아니거나 UTF-16 표시(BOM)가 없는 UTF-16 파일입니다. UTF-8이나 "
       "CP949(ANSI)로 저장하십시오."},
      {"semicolons",
       "csv",
       [](auto&) { return Csv("\n110200300001;10\n"); },
       {},
       "2행: 칸을 나누는 글자는 쉼표(,)나 탭이어야 합니다."},
      {"a quote left open",
       "csv",
       [](auto&) { return Csv("110200300001,10\n110200300002,\"20\n110200300003,30\n"); },
       {},
       "2행 2열: 따옴표가 닫히지 않았습니다."},
      {"a quote inside a cell",
       "csv",
       [](auto&) { return Csv("1102\"00300001,10\n"); },
       {},
       "1행 1열: 따옴표(\")가 칸 중간에 있습니다. 따옴표가 든 칸은 전체를 따옴표로 묶어야 "
       "합니다."},
      {"wrongly grouped amount",
       "csv",
       [](auto&) { return Csv("110200300001,\"12,34\"\n"); },
       {},
       "1행 금액: 금액의 쉼표(,)는 세 자리마다 찍어야 합니다."},
      {"grouped by ones",
       "csv",
       [](auto&) { return Csv("110200300001,\"1,0,0,0\"\n"); },
       {},
       "1행 금액: 금액의 쉼표(,)는 세 자리마다 찍어야 합니다."},
      {"cents",
       "csv",
       [](auto&) { return Csv("110200300001,12.50\n"); },
       {},
       "1행 금액: 금액에 원 미만 단위가 있습니다."},
      {"duplicate account",
       "csv",
       [](auto&) { return Csv("110200300001,1\n110-200-300001,2\n"); },
       {},
       "2행 계좌번호: 중복된 계좌번호입니다. (1행과 같음)"},
      {"a cell over 1 KiB",
       "csv",
       [](auto&) { return "110200300001," + QByteArray(1100, '1') + "\n"; },
       {},
       "1행 2열: 칸이 1024바이트를 넘습니다."},
      {"more than 256 cells",
       "csv",
       [](auto&) { return "계좌번호,금액" + QByteArray(300, ',') + "\n"; },
       {},
       "1행 257열: 한 줄에 256칸이 넘습니다."},
      // Workbooks from the spreadsheet library.
      {"workbook: bank code column before the account",
       "xlsx",
       [](const QString& dir) {
         // A heading row, then rows where the amount is a number cell, a text cell with a
         // thousands separator, and a formula.
         return LibraryXlsx(dir, [](lxw_workbook*, lxw_worksheet* s) {
           for (const auto& [c, t] :
                {std::pair{0, "성명"}, {1, "은행코드"}, {2, "계좌번호"}, {3, "이체액"}})
             Text(s, 0, c, t);
           Text(s, 1, 0, "홍길동");
           // A bank code may be a number cell; only the account must be text.
           Number(s, 1, 1, 88);
           Text(s, 1, 2, "0012345671");
           Number(s, 1, 3, 1234567);
           Text(s, 2, 2, "110200300002");
           Text(s, 2, 3, "2,000");
           // The formula is stored with its computed result of 3, and that result is what the
           // reader takes as the amount.
           worksheet_write_formula_num(s, 3, 3, "=1+2", nullptr, 3);
           // The account cell is written after the amount cell in the same row, and the row still
           // reads as one entry.
           Text(s, 3, 2, "110200300003");
         });
       },
       {{"0012345671", 1234567}, {"110200300002", 2000}, {"110200300003", 3}},
       nullptr},
      {"workbook: account as a number cell",
       "xlsx",
       [](const QString& dir) {
         return LibraryXlsx(dir, [](lxw_workbook*, lxw_worksheet* s) {
           Text(s, 0, 0, "계좌번호");
           Text(s, 0, 1, "금액");
           // The account is written as a number, which the tool refuses because leading zeros
           // could be lost.
           Number(s, 1, 0, 12345671);
           Number(s, 1, 1, 10);
         });
       },
       {},
       "2행 A열: 계좌번호가 숫자 셀입니다. 앞자리 0이 없어질 수 있으니 계좌번호 열의 서식을 "
       "텍스트로 바꾸고 다시 입력하십시오."},
      {"workbook: a date as the amount",
       "xlsx",
       [](const QString& dir) {
         return LibraryXlsx(dir, [](lxw_workbook* book, lxw_worksheet* s) {
           lxw_format* date = workbook_add_format(book);
           // The amount is a number cell with a date format, so it is refused as a date cell and
           // not read as a number.
           format_set_num_format(date, "yyyy-mm-dd");
           Text(s, 0, 0, "110200300001");
           Number(s, 0, 1, 46372, date);
         });
       },
       {},
       "1행 B열: 금액: 날짜나 시각 셀입니다."},
      {"workbook: a boolean as the amount",
       "xlsx",
       [](const QString& dir) {
         return LibraryXlsx(dir, [](lxw_workbook*, lxw_worksheet* s) {
           Text(s, 0, 0, "110200300001");
           // A boolean cell in the amount column.
           worksheet_write_boolean(s, 0, 1, 1, nullptr);
         });
       },
       {},
       "1행 B열: 금액: 참/거짓 셀입니다."},
      {"workbook: rows hidden by a filter",
       "xlsx",
       [](const QString& dir) {
         return LibraryXlsx(dir, [](lxw_workbook*, lxw_worksheet* s) {
           // Options start zeroed, and only hidden is set.
           lxw_row_col_options hidden{};
           hidden.hidden = 1;
           for (int r = 0; r < 5; ++r) {
             // The accounts end in 0 to 4, so no duplicate account can cause a refusal.
             Text(s, r, 0, QByteArray("11020030000" + QByteArray::number(r)).constData());
             Number(s, r, 1, 10);
           }
           // Zero-based rows 2 and 4 are sheet rows 3 and 5, and the message leads with the first
           // one, 3행.
           worksheet_set_row_opt(s, 2, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
           worksheet_set_row_opt(s, 4, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
         });
       },
       {},
       "3행: 숨겨진 행(필터로 가려진 행 포함)에 값이 있습니다: 3, 5행. 보이는 행만 보내도록 "
       "숨기기를 풀거나 지운 후 다시 불러오십시오."},
      {"workbook: a value far to the right",
       "xlsx",
       [](const QString& dir) {
         return LibraryXlsx(dir, [](lxw_workbook*, lxw_worksheet* s) {
           Text(s, 0, 0, "110200300001");
           Number(s, 0, 1, 10);
           // Column index 16383 is the sheet's last column, XFD, far past the 256-column limit.
           Number(s, 0, 16383, 1);
         });
       },
       {},
       "1행 XFD열: 256열보다 오른쪽에 값이 있습니다."},
      // Workbooks made by hand: damaged ones and cells the library does not write.
      {"workbook: a control character after row 2",
       "xlsx",
       [](const QString& dir) {
         // Rows 1 and 2 are valid, and the control character in row 3 makes the XML unreadable.
         // The refusal shows that good earlier rows are not written either.
         return HandXlsx(dir,
                         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>110200300001</t></is>"
                         "</c><c r=\"B1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" "
                         "t=\"inlineStr\"><is><t>110200300002</t></is></c><c r=\"B2\"><v>2</v>"
                         "</c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>1\x01</t>"
                         "</is></c></row>" +
                             kSheetEnd);
       },
       {},
       "엑셀(.xlsx) 파일이 손상되었거나 읽을 수 없습니다 (xl/worksheets/sheet1.xml: XML 1줄: "
       "Unexpected ''.)."},
      {"workbook: the sheet cut short",
       "xlsx",
       [](const QString& dir) {
         // The sheet ends inside a value element with no closing tags. The one shared string given
         // keeps index 0 valid.
         return HandXlsx(dir,
                         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v>"
                         "</c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>0",
                         "<si><t>110200300001</t></si>");
       },
       {},
       "엑셀(.xlsx) 파일이 손상되었거나 읽을 수 없습니다 (xl/worksheets/sheet1.xml: 끝이 잘림)."},
      {"workbook: a shared string that is not there",
       "xlsx",
       [](const QString& dir) {
         // A1 points at shared string 1, but the only string given is index 0.
         return HandXlsx(dir,
                         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>1</v>"
                         "</c></row>" +
                             kSheetEnd,
                         "<si><t>110200300001</t></si>");
       },
       {},
       "1행: 엑셀(.xlsx) 파일이 손상되었거나 읽을 수 없습니다 (xl/worksheets/sheet1.xml: A열 셀의 "
       "공유 문자열 1번이 없음)."},
      {"workbook: no relationships part",
       "xlsx",
       [](const QString& dir) {
         // kSheetEnd alone makes an empty sheet, and the relationships part is left out.
         return HandXlsx(dir, kSheetEnd, QByteArray(), {u"xl/_rels/workbook.xml.rels"_qs});
       },
       {},
       "엑셀(.xlsx) 파일이 손상되었거나 읽을 수 없습니다 (xl/_rels/workbook.xml.rels: 없음)."},
      {"workbook: a formula without its value, an error cell",
       "xlsx",
       [](const QString& dir) {
         // A1 is a formula string that holds its value. B1 has a formula and no stored value.
         return HandXlsx(dir,
                         "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>110200300001</v></c>"
                         "<c r=\"B1\"><f>A9*2</f></c></row>" +
                             kSheetEnd);
       },
       {},
       "1행 B열: 금액: 계산된 값이 저장되지 않은 수식입니다. 스프레드시트 프로그램에서 다시 "
       "저장하십시오."},
      {"workbook: an error cell",
       "xlsx",
       [](const QString& dir) {
         // The error type on A1 puts an error value in the account column.
         return HandXlsx(dir,
                         "<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#N/A</v></c>"
                         "<c r=\"B1\"><v>1</v></c></row>" +
                             kSheetEnd);
       },
       {},
       "1행 A열: 계좌번호: 오류 값 셀입니다."},
      {"not a workbook", "xlsx", [](auto&) { return Csv("PK not a workbook"); }, {}, nullptr},
  };
}

class AccountListTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the 도람구분 setting is written before the database is created.
    st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}});
    db = st.createDatabase();
  }
  // Drops the connection handle so no handle to the station's database is left open.
  void TearDown() override { db = QSqlDatabase(); }

  // The date member is read at each call, so a test that changes date changes every later run.
  QStringList prepare(const QString& list) const {
    return {
        u"prepare"_qs, st.path(),          u"--direction"_qs, u"deposit"_qs, u"--institution"_qs,
        u"1000001"_qs, u"--trade-code"_qs, u"91"_qs,          u"--date"_qs,  date,
        list};
  }

  // Rows come back in insertion order. Accounts are trimmed, so any padding in the stored column
  // does not affect the comparison.
  QList<std::pair<QByteArray, qint64>> detailRows() const {
    QList<std::pair<QByteArray, qint64>> rows;
    QSqlQuery q(db);
    q.exec(u"SELECT Temp_account, Amount FROM kelmarin ORDER BY rowid"_qs);
    while (q.next())
      rows.append({q.value(0).toString().trimmed().toLatin1(), q.value(1).toLongLong()});
    return rows;
  }

  TempStation st;
  QSqlDatabase db;
  // Tomorrow falls inside the accepted range of trade dates, so the list cases are not refused for
  // their date.
  QString date = QDate::currentDate().addDays(1).toString(u"yyyyMMdd"_qs);
};

TEST_F(AccountListTable, EachListIsPreparedExactlyOrRefusedWithNothingWritten) {
  const QString send_folder = st.path(u"send"_qs);
  for (const ListCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const QString list = st.path(u"list."_qs + QString::fromLatin1(c.suffix));
    // Writing list.csv or list.xlsx replaces the earlier case's file of the same suffix.
    st.writeBytes(u"list."_qs + QString::fromLatin1(c.suffix), c.bytes(st.path()));
    const ToolRun run = Tool(prepare(list));
    if (c.prepared.isEmpty()) {
      // A refusal must exit with status 1, give its reason, write no kelmarin rows, and leave the
      // send folder empty or absent.
      EXPECT_EQ(run.status, 1) << run.err.toStdString();
      if (c.refusal) {
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.refusal))) << run.err.toStdString();
      }
      EXPECT_TRUE(run.err.contains(u"오류가 있어 아무것도 작성하지 않았습니다."_qs));
      EXPECT_TRUE(detailRows().isEmpty());
      EXPECT_TRUE(QDir(send_folder).isEmpty() || !QDir(send_folder).exists());
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QList<std::pair<QByteArray, qint64>> expected;
    for (const Prepared& p : c.prepared) expected.append({p.account, p.amount});
    EXPECT_EQ(detailRows(), expected);
    // After a prepared case, the detail rows, the history rows and the send folder are removed, so
    // the next refusal's nothing-written checks start clean.
    QSqlQuery(db).exec(u"DELETE FROM kelmarin"_qs);
    QSqlQuery(db).exec(u"DELETE FROM kinhistory"_qs);
    QDir(send_folder).removeRecursively();
  }
}

TEST_F(AccountListTable, TradeDatesFromTodayToAYearAhead) {
  st.writeBytes(u"a.csv"_qs, "110200300001,10\n");
  const QDate today = QDate::currentDate();
  // Yesterday is refused unless --past-date is given. The message shows the date as yyyy-MM-dd,
  // although the argument uses yyyyMMdd.
  date = today.addDays(-1).toString(u"yyyyMMdd"_qs);
  ToolRun run = Tool(prepare(st.path(u"a.csv"_qs)));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(
      u"이체일자 %1은(는) 지난 날짜입니다. 지난 날짜로 작성하려면 --past-date를 주십시오."_qs.arg(
          today.addDays(-1).toString(u"yyyy-MM-dd"_qs))))
      << run.err.toStdString();
  EXPECT_EQ(Tool(prepare(st.path(u"a.csv"_qs)) << u"--past-date"_qs).status, 0);

  // A year and a day ahead, and a date past the tool's last accepted year, are refused even with
  // --past-date.
  for (const QString& refused :
       {today.addYears(1).addDays(1).toString(u"yyyyMMdd"_qs), u"21000101"_qs}) {
    date = refused;
    run = Tool(prepare(st.path(u"a.csv"_qs)) << u"--past-date"_qs);
    EXPECT_EQ(run.status, 1) << refused.toStdString();
  }
  // run still holds the last refusal, so this checks the message for 21000101.
  EXPECT_TRUE(
      run.err.contains(u"이체일자 21000101은(는) 2099년 12월 31일까지만 쓸 수 있습니다."_qs))
      << run.err.toStdString();
  // Exactly a year ahead is still accepted, so the upper bound is inclusive.
  date = today.addYears(1).toString(u"yyyyMMdd"_qs);
  EXPECT_EQ(Tool(prepare(st.path(u"a.csv"_qs))).status, 0);
}

}  // namespace
