// kelmar-initdb ROOT: creates the station database of the station folder ROOT, or brings an
// existing one up to this release (the schema scripts it has not recorded; existing rows stay
// untouched). On a chain's central PostgreSQL database (schema= in database.ini) the station's
// schema is made first when missing.
#include "database.h"
#include "file_modes.h"
#include "station_root.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  station::UseStationFileModes();
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() != 2 || args.at(1).startsWith(u'-')) {
    err << "usage: kelmar-initdb STATION_FOLDER\n"
           "Creates the station database (database.ini, or db/kelmarfb.db), or applies to an\n"
           "existing one the schema scripts it has not recorded in schema_version; a database\n"
           "made by a later release is refused. With schema= in database.ini, in that schema\n";
    return 2;
  }
  const station::StationRoot root(args.at(1));
  QString error;
  auto db = station::OpenStationDatabase(root, QStringLiteral("initdb"), &error,
                                         station::OpenMode::CreateFile);
  if (!db) {
    err << "kelmar-initdb: " << error << '\n';
    return 1;
  }
  if (!station::CreateStationSchema(*db, &error)) {
    err << "kelmar-initdb: " << error << '\n';
    return 1;
  }
  QTextStream out(stdout);
  out << "station database ready: " << db->databaseName() << '\n';
  const station::DatabaseAlias alias = station::ResolveAlias(root);
  if (!alias.schema.isEmpty()) out << "schema " << alias.schema << '\n';
  return 0;
}
