#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

// What a station folder holds outside its database, kept at construction, and whether anything of
// it has changed since: every folder of it but db/ is watched (inotify), so asking costs one read.
// Restore removes what was not there and writes back what was. Writes to the traffic log (in its
// folder, files only come and go) are not watched, as every message adds to it.
class StationFiles {
 public:
  StationFiles(const QString& root, const QString& trafficLog);
  ~StationFiles();
  StationFiles(const StationFiles&) = delete;
  StationFiles& operator=(const StationFiles&) = delete;

  bool Changed();
  void Restore();

 private:
  void Watch(const QString& folder, std::uint32_t events);
  void Drain();

  QString root_;
  QString log_folder_;
  int inotify_ = -1;
  QStringList folders_;
  QHash<QString, QByteArray> files_;  // by path; folders hold no bytes
  bool pending_ = false;
};
