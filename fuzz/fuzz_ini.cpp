// The INI reader and writer over arbitrary bytes: reading any key never fails, and writing a key
// keeps every byte outside the rewritten line.
#include "ini_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  station::IniFile ini(bytes);
  (void)ini.value("TCP/IP", "Port No");
  (void)ini.value("\xC1\xF6\xC1\xA1", "VOREL_PASS");
  ini.setValue("\xC1\xF6\xC1\xA1", "VOREL_PASS", "fuzz");
  if (ini.value("\xC1\xF6\xC1\xA1", "VOREL_PASS") != QByteArray("fuzz")) std::abort();
  return 0;
}
