#pragma once

#include "temp_station.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Files the VAN host simulator holds for a station, seeded into its data folder the way the
// simulator keeps them: entries/<id>.ini and the records in files/<id>.dat.
struct VanEntry {
  QString id;
  QByteArray station = "AB12";
  QByteArray sender;
  QByteArray business = "300";
  QByteArray date = "20261201";
  QByteArray serial;
  QList<QByteArray> records;
  QByteArray kind;             // pinned entry kind, empty: as the list kind gives it
  QByteArray role = "result";  // "result" or "sent"
  int record_length = 0;       // 0: the longest record
};

inline void SeedVanEntry(const TempStation& station, const VanEntry& e) {
  QByteArray records;
  for (const QByteArray& r : e.records) records += r + "\r\n";
  station.writeBytes(QStringLiteral("vanhost-data/files/") + e.id + QStringLiteral(".dat"),
                     records);
  QByteArray ini = "[entry]\r\nstation=" + e.station + "\r\nrole=" + e.role +
                   "\r\nsender=" + e.sender + "\r\nbusiness=" + e.business + "\r\ndate=" + e.date +
                   "\r\ntime=093000\r\ndone=093512\r\nserial=" + e.serial +
                   "\r\nfetched=0\r\nfile=files/" + e.id.toLatin1() + ".dat\r\n";
  if (!e.kind.isEmpty()) ini += "kind=" + e.kind + "\r\n";
  if (e.record_length > 0) ini += "record_length=" + QByteArray::number(e.record_length) + "\r\n";
  station.writeBytes(QStringLiteral("vanhost-data/entries/") + e.id + QStringLiteral(".ini"), ini);
}
