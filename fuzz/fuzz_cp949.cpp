// The CP949 codec over arbitrary bytes: decoding never fails, re-encoding what was decoded from
// valid text gives the bytes back, and a byte-limited cut stays within its limit.
#include "cp949.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = station::cp949::Decode(bytes);
  if (!text.contains(QChar::ReplacementCharacter) && station::cp949::Encode(text) != bytes)
    std::abort();
  const qsizetype limit = size % 40;
  if (station::cp949::Encode(station::cp949::TruncateToBytes(text, limit)).size() > limit)
    std::abort();
  return 0;
}
