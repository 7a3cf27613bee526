// The import of a result file over a station database: any file, in either layout, is booked or
// refused without fault, and a file that is not booked stays where it was.
#include "receive/result_import.h"
#include "temp_station.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstdlib>

namespace {

struct ImportStation {
  ImportStation() {
    station.writeBytes(QStringLiteral("recv/.keep"), {});
    db = station.createDatabase(QStringLiteral("fuzz"));
  }
  TempStation station;
  QSqlDatabase db;
};

ImportStation& Station() {
  static int argc = 1;
  static char name[] = "fuzz_result_import";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static ImportStation station;
  return station;
}

}  // namespace

// The first byte chooses the layout, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ImportStation& s = Station();
  const auto layout = (data[0] & 1) != 0 ? vanlink::receive::ResultLayout::Numbered
                                         : vanlink::receive::ResultLayout::Lettered;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  s.station.writeBytes(QStringLiteral("temp/result.dat"), bytes);
  const QString path = s.station.path(QStringLiteral("temp/result.dat"));

  vanlink::receive::ResultImporter importer(s.db, s.station.root(), layout);
  const vanlink::receive::ImportOutcome outcome =
      importer.ImportFile(path, {"20261216", "101500", "102030"});
  if (!outcome.archived && !QFile::exists(path)) std::abort();  // a file lost without its booking
  QFile::remove(path);
  return 0;
}
