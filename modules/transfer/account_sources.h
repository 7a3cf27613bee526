#pragma once

#include "transfer/account_lines.h"
#include "transfer_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reading the accounts of a transfer file from a CSV file or an .xlsx workbook. A list is taken
// only when every cell's meaning is certain; otherwise it is refused with the line (row), the
// column and what is wrong. The rows taken are then checked line by line (CheckAccountLines).
namespace transfer {

// Lists larger than this are refused before a byte of them is parsed.
inline constexpr qint64 kMaxListFileBytes = 64LL * 1024 * 1024;
// A row with more cells, or a cell longer than this (bytes as the file holds them), is refused.
inline constexpr int kMaxListCells = 256;
inline constexpr int kMaxListCellBytes = 1024;

struct ListRefusal {
  int line = 0;    // line of the CSV or row of the sheet, 1-based; 0 for the file as a whole
  QString column;  // "2열" in a CSV, "B열" in a sheet; empty when no one column is at fault
  QString what;

  // "3행 B열: 계좌번호 셀이 숫자 셀입니다. ..."
  QString text() const;
};

struct AccountList {
  QList<InputLine> lines;
  std::optional<ListRefusal> refusal;
};

// The list in a file: .xlsx by its suffix, CSV otherwise. At most MaxRecords(layout) accounts.
AccountList ReadAccountList(const QString& path, station::TransferLayout layout);

// The same for callers that show one message: the lines, or nullopt with "<path>: <refusal>". At
// most as many accounts as the numbered layout holds; CheckAccountLines bounds the lettered one.
std::optional<QList<InputLine>> ReadAccountsFile(const QString& path, QString* error);

// A CSV list as bytes: UTF-8 (with or without a byte order mark), UTF-16 with a byte order mark,
// or CP949; comma or tab separated; lines ending in CR LF, LF or CR.
AccountList ReadCsvList(const QByteArray& bytes, int max_rows);

// The first sheet of an .xlsx workbook, streamed: memory does not grow with the sheet.
AccountList ReadXlsxList(const QString& path, int max_rows);

}  // namespace transfer
