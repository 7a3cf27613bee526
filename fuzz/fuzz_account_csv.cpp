// The CSV list reader over any bytes: it either refuses with a reason or gives at most the rows
// asked for, each cell within its bound.
#include "transfer/account_sources.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kRows = 50;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const transfer::AccountList list = transfer::ReadCsvList(bytes, kRows);
  if (list.refusal) {
    if (!list.lines.isEmpty() || list.refusal->what.isEmpty()) std::abort();
    return 0;
  }
  if (list.lines.size() > kRows) std::abort();
  for (const transfer::InputLine& l : list.lines)
    if (l.line < 1 || l.account.size() > transfer::kMaxListCellBytes ||
        l.amount.size() > transfer::kMaxListCellBytes)
      std::abort();
  return 0;
}
