// Lists made to exhaust memory are refused under a 512 MB address-space limit: a small workbook
// that asks for a far cell of the last row, a CSV of one long line, one far larger than a list
// may be, and one of ten million lines.
#include "temp_station.h"
#include "transfer_tool_run.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>

// Lets gtest print QString values in failure messages as UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// Builds an xlsx with minizip: a workbook, its relationships and one sheet. The sheet's dimension
// spans A1:XFD1048576 and it has a value in XFD1048576, the last row and column the format allows,
// yet the archive stays a few hundred bytes.
void WriteFarCellWorkbook(const QString& path) {
  const std::pair<const char*, QByteArray> parts[] = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
       "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet><dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"1\"><c r=\"A1\" "
       "t=\"inlineStr\"><is><t>110200300001</t></is></c><c r=\"B1\"><v>1</v></c></row>"
       "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData></worksheet>"},
  };
  // APPEND_STATUS_CREATE starts a new archive, and each part is then stored deflated.
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  for (const auto& [name, bytes] : parts) {
    zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

// Writes blocks of 65536 units, so the count is rounded up to whole blocks. 6,000,000 ten-byte
// units become 92 blocks, 60,293,120 bytes in one line, and 10,000,000 lines become 153 blocks,
// 10,027,008 lines. Both stay under 64 MiB.
void WriteRepeated(const QString& path, const QByteArray& unit, qint64 times) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray block = unit.repeated(1 << 16);
  for (qint64 written = 0; written < times; written += 1 << 16) f.write(block);
}

TEST(ListBounds, ListsMadeToExhaustMemoryAreRefused) {
  TempStation st;
  st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}});
  st.createDatabase();
  WriteFarCellWorkbook(st.path(u"far.xlsx"_qs));
  WriteRepeated(st.path(u"long.csv"_qs), "1234567890", 6'000'000);
  WriteRepeated(st.path(u"lines.csv"_qs), "1,1\n", 10'000'000);
  {
    QFile huge(st.path(u"huge.csv"_qs));
    // resize alone makes huge.csv 2 GiB without writing data, well over the 64 MiB limit.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(2LL * 1024 * 1024 * 1024));
  }
  const struct {
    const char* file;
    const char* refusal;
  } cases[] = {
      {"far.xlsx", "1048576행 XFD열: 256열보다 오른쪽에 값이 있습니다."},
      {"long.csv", "1행 1열: 칸이 1024바이트를 넘습니다."},
      {"huge.csv", "목록 파일이 64MiB보다 큽니다"},
      {"lines.csv", "1000000행: 한 파일에는 999999건까지 작성할 수 있습니다."},
  };
  const QString date = QDate::currentDate().addDays(1).toString(u"yyyyMMdd"_qs);
  for (const auto& c : cases) {
    // The second list is put before the tool's command: prlimit caps the address space at
    // 536870912 bytes, 512 × 1024 × 1024.
    const ToolRun run = Tool({u"prepare"_qs, st.path(), u"--direction"_qs, u"deposit"_qs,
                              u"--institution"_qs, u"1000001"_qs, u"--trade-code"_qs, u"91"_qs,
                              u"--date"_qs, date, st.path(QString::fromLatin1(c.file))},
                             {u"prlimit"_qs, u"--as=536870912"_qs, u"--"_qs});
    // Each list is refused with status 1 and its own text, and no send folder is created.
    EXPECT_EQ(run.status, 1) << c.file << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.refusal))) << c.file << run.err.toStdString();
    EXPECT_FALSE(QDir(st.path(u"send"_qs)).exists());
  }
}

}  // namespace
