#include "transfer/account_sources.h"

#include "cp949.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace transfer {
namespace {

const QStringList kAccountHeadings = {
    QStringLiteral("계좌번호"),       QStringLiteral("계좌"),     QStringLiteral("입금계좌"),
    QStringLiteral("출금계좌"),       QStringLiteral("account"),  QStringLiteral("account no"),
    QStringLiteral("account number"), QStringLiteral("accountno")};
const QStringList kAmountHeadings = {QStringLiteral("금액"),     QStringLiteral("이체금액"),
                                     QStringLiteral("입금액"),   QStringLiteral("출금액"),
                                     QStringLiteral("입금금액"), QStringLiteral("출금금액"),
                                     QStringLiteral("amount")};

int HeadingColumn(const QStringList& cells, const QStringList& names) {
  for (qsizetype i = 0; i < cells.size(); ++i) {
    const QString cell = cells[i].trimmed().toLower();
    if (names.contains(cell)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

QString DecodeText(const QByteArray& bytes) {
  QByteArray body = bytes;
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(body);
  if (!utf8.hasError()) return text;
  return station::cp949::Decode(body);
}

QList<SourceRow> ParseCsv(const QString& text) {
  const qsizetype first_end = text.indexOf(u'\n');
  const QStringView first_line = QStringView(text).left(first_end < 0 ? text.size() : first_end);
  const QChar separator = first_line.contains(u'\t') && !first_line.contains(u',') ? u'\t' : u',';

  QList<SourceRow> rows;
  SourceRow row{1, {}};
  QString cell;
  bool quoted = false;
  int line = 1;
  auto end_row = [&] {
    row.cells.append(cell);
    cell.clear();
    rows.append(std::move(row));
    row = SourceRow{line, {}};
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          cell += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == u'\n') ++line;
        cell += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == separator) {
      row.cells.append(cell);
      cell.clear();
    } else if (c == u'\n') {
      ++line;
      end_row();
    } else if (c != u'\r') {
      cell += c;
    }
  }
  if (!cell.isEmpty() || !row.cells.isEmpty()) end_row();
  return rows;
}

QList<InputLine> AccountLinesFromRows(const QList<SourceRow>& rows) {
  int account_column = 0;
  int amount_column = 1;
  qsizetype start = 0;
  // The heading is the first row that is not blank.
  while (start < rows.size() && rows[start].cells.join(QString()).trimmed().isEmpty()) ++start;
  if (start < rows.size()) {
    const int account = HeadingColumn(rows[start].cells, kAccountHeadings);
    const int amount = HeadingColumn(rows[start].cells, kAmountHeadings);
    if (account >= 0 || amount >= 0) {
      if (account >= 0) account_column = account;
      if (amount >= 0) amount_column = amount;
      if (account < 0 && amount_column == 0) account_column = 1;
      if (amount < 0 && account_column == 1) amount_column = 0;
      ++start;
    }
  }
  QList<InputLine> out;
  out.reserve(rows.size() - start);
  for (qsizetype i = start; i < rows.size(); ++i) {
    const SourceRow& r = rows[i];
    out.append({r.line, r.cells.value(account_column), r.cells.value(amount_column)});
  }
  return out;
}

std::optional<QList<InputLine>> ReadAccountsFile(const QString& path, QString* error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"xlsx") {
    auto rows = ReadXlsxRows(path, error);
    if (!rows) return std::nullopt;
    return AccountLinesFromRows(*rows);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("파일을 열 수 없습니다: %1").arg(path);
    return std::nullopt;
  }
  return AccountLinesFromRows(ParseCsv(DecodeText(file.readAll())));
}

}  // namespace transfer
