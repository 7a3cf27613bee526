#include "transfer/account_sources.h"

#include <QFile>
#include <QFileInfo>

namespace transfer {
namespace {

AccountList Refused(const QString& what) {
  AccountList list;
  list.refusal = ListRefusal{0, QString(), what};
  return list;
}

}  // namespace

AccountList ReadAccountList(const QString& path, station::TransferLayout layout) {
  const int max_rows = station::MaxRecords(layout);
  const QFileInfo info(path);
  if (info.size() > kMaxListFileBytes)
    return Refused(QStringLiteral("목록 파일이 64MiB보다 큽니다: %1").arg(path));
  if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
    return ReadXlsxList(path, max_rows);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Refused(QStringLiteral("파일을 열 수 없습니다: %1").arg(path));
  // Read one byte past the bound, so a file that grew after it was measured is refused too.
  const QByteArray bytes = file.read(kMaxListFileBytes + 1);
  if (file.error() != QFileDevice::NoError)
    return Refused(QStringLiteral("파일을 읽을 수 없습니다: %1").arg(path));
  return ReadCsvList(bytes, max_rows);
}

std::optional<QList<InputLine>> ReadAccountsFile(const QString& path, QString* error) {
  AccountList list = ReadAccountList(path, station::TransferLayout::Numbered);
  if (list.refusal) {
    *error = path + QStringLiteral(": ") + list.refusal->text();
    return std::nullopt;
  }
  return std::move(list.lines);
}

}  // namespace transfer
