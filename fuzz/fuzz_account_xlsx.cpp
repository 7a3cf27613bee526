// The .xlsx list reader over any workbook: the first byte of the input chooses what the rest is,
// the whole zip container or one XML part of an otherwise sound workbook (the sheet, the shared
// strings, the styles, the workbook). It either refuses with a reason or gives at most the rows
// asked for.
#include "transfer/account_sources.h"

#include <minizip/zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

const QString& FilePath() {
  static const QTemporaryDir dir;
  static const QString path = dir.filePath(QStringLiteral("list.xlsx"));
  return path;
}

const char kWorkbook[] =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char kRels[] =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const char kSheet[] =
    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\">"
    "<v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\"><v>10</v>"
    "</c></row></sheetData></worksheet>";
const char kShared[] =
    "<sst><si><t>계좌번호</t></si><si><r><t>금</t></r><r><t>액</t></r></si>"
    "<si><t>110200300001</t><rPh><t>x</t></rPh></si></sst>";
const char kStyles[] =
    "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0\"/></numFmts>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";

void WriteWorkbook(const QString& path, int replaced, const QByteArray& part) {
  const std::pair<const char*, QByteArray> parts[] = {
      {"xl/workbook.xml", kWorkbook},       {"xl/_rels/workbook.xml.rels", kRels},
      {"xl/worksheets/sheet1.xml", kSheet}, {"xl/sharedStrings.xml", kShared},
      {"xl/styles.xml", kStyles},
  };
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (!zip) std::abort();
  for (int i = 0; i < 5; ++i) {
    const QByteArray& bytes = i == replaced ? part : parts[i].second;
    zipOpenNewFileInZip64(zip, parts[i].first, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
    zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kRows = 50;
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  const QString& path = FilePath();
  QFile::remove(path);
  const int choice = data[0] % 6;
  if (choice == 5) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rest) != rest.size()) std::abort();
  } else {
    WriteWorkbook(path, choice, rest);
  }
  const transfer::AccountList list = transfer::ReadXlsxList(path, kRows);
  if (list.refusal) {
    if (!list.lines.isEmpty() || list.refusal->what.isEmpty()) std::abort();
    return 0;
  }
  if (list.lines.size() > kRows) std::abort();
  return 0;
}
