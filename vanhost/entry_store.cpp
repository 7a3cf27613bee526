#include "entry_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "entry_index.h"
#include "ini_file.h"

namespace vanhost {
namespace {

constexpr QByteArrayView kSection = "entry";

bool WriteFile(const QString& path, const QByteArray& content, QString* error) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

QByteArray JoinLines(const QList<QByteArray>& records) {
  QByteArray out;
  for (const QByteArray& r : records) out += r + "\r\n";
  return out;
}

}  // namespace

QString EntryStore::SafeName(const QByteArray& code) {
  QString out;
  for (const char c : code) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    out += plain ? QChar::fromLatin1(c) : QChar(u'_');
  }
  return out.isEmpty() ? QStringLiteral("_") : out;
}

QString EntryStore::path(const QString& relative) const {
  return QDir(data_dir_).filePath(relative);
}

QList<ListEntry> EntryStore::entries() const {
  return EntryIndex::Of(path(QStringLiteral("entries"))).entries();
}

std::optional<ListEntry> EntryStore::findResult(const QByteArray& station, const QByteArray& sender,
                                                const QByteArray& date,
                                                const QByteArray& serial) const {
  for (const ListEntry& e : entries()) {
    if (e.role == "result" && e.station == station && e.sender == sender && e.date == date &&
        e.serial == serial)
      return e;
  }
  return std::nullopt;
}

QList<QByteArray> EntryStore::fileLines(const ListEntry& entry) const {
  QFile file(path(entry.file));
  if (entry.file.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

int EntryStore::recordLength(const ListEntry& entry) const {
  if (entry.record_length > 0) return entry.record_length;
  qsizetype longest = 1;
  for (const QByteArray& line : fileLines(entry)) longest = qMax(longest, line.size());
  return static_cast<int>(longest);
}

QList<QByteArray> EntryStore::records(const ListEntry& entry) const {
  const int length = recordLength(entry);
  QList<QByteArray> out = fileLines(entry);
  for (QByteArray& r : out) r = r.leftJustified(length, ' ', true);
  return out;
}

int EntryStore::listedRecordCount(const ListEntry& entry) const {
  return entry.record_count >= 0 ? entry.record_count : static_cast<int>(fileLines(entry).size());
}

bool EntryStore::countFetch(const ListEntry& entry, QString* error) const {
  const QString file = path(QStringLiteral("entries/%1.ini").arg(entry.id));
  station::IniFile ini = station::IniFile::load(file).value_or(station::IniFile());
  ini.setValue(kSection, "fetched", QByteArray::number(entry.fetched + 1));
  return ini.save(file, error);
}

bool EntryStore::addEntry(const ListEntry& entry, const QList<QByteArray>& records,
                          QString* error) const {
  if (!WriteFile(path(entry.file), JoinLines(records), error)) return false;
  station::IniFile ini;
  ini.setValue(kSection, "station", entry.station);
  ini.setValue(kSection, "role", entry.role);
  ini.setValue(kSection, "sender", entry.sender);
  ini.setValue(kSection, "business", entry.business);
  ini.setValue(kSection, "date", entry.date);
  ini.setValue(kSection, "time", entry.time);
  ini.setValue(kSection, "done", entry.done_time);
  ini.setValue(kSection, "serial", entry.serial);
  ini.setValue(kSection, "fetched", QByteArray::number(entry.fetched));
  ini.setValue(kSection, "file", entry.file.toUtf8());
  if (entry.record_length > 0)
    ini.setValue(kSection, "record_length", QByteArray::number(entry.record_length));
  QDir().mkpath(path(QStringLiteral("entries")));
  const QString file = path(QStringLiteral("entries/%1.ini").arg(entry.id));
  return ini.save(file, error);
}

bool EntryStore::keepIncomplete(const QString& name, const QList<QByteArray>& records,
                                QString* error) const {
  return WriteFile(path(QStringLiteral("incomplete/%1.dat").arg(name)), JoinLines(records), error);
}

QByteArray EntryStore::nextSerial(const QByteArray& station, const QByteArray& date) const {
  int highest = 0;
  for (const ListEntry& e : entries()) {
    if (e.station == station && e.date == date) highest = qMax(highest, e.serial.toInt());
  }
  return QByteArray::number(highest + 1).rightJustified(3, '0');
}

}  // namespace vanhost
