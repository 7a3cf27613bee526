#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The files the VAN host holds, one entry file each in <data>/entries/*.ini (section [entry]),
// its records in a file of one record per line (CR LF or LF) below the data folder. Tests seed
// entries the same way the host writes them; the keys are described in README.md.
namespace vanhost {

struct ListEntry {
  QString id;              // the entry file's base name
  QByteArray station;      // the station whose lists show it
  QByteArray role;         // "result" (a file the station may fetch) or "sent"
  QByteArray pinned_kind;  // empty, or the entry kind shown in every list
  QByteArray sender;       // the party that sent the file
  QByteArray business;     // "300" deposit, "200" withdrawal, or any code a test needs
  QByteArray date;         // yyyymmdd
  QByteArray time;         // hhmmss
  QByteArray done_time;    // hhmmss
  QByteArray serial;       // 3 characters
  int fetched = 0;
  QString file;           // relative to the data folder
  int record_length = 0;  // 0: the longest line of the file
  int record_count = -1;  // -1: the lines of the file
};

class EntryStore {
 public:
  explicit EntryStore(QString dataDir) : data_dir_(std::move(dataDir)) {}

  // Every readable entry, in the order date, time, serial, sender.
  QList<ListEntry> entries() const;
  std::optional<ListEntry> findResult(const QByteArray& station, const QByteArray& sender,
                                      const QByteArray& date, const QByteArray& serial) const;
  // The records of an entry, each exactly its record length (blank-filled or cut).
  QList<QByteArray> records(const ListEntry& entry) const;
  int recordLength(const ListEntry& entry) const;
  int listedRecordCount(const ListEntry& entry) const;

  bool countFetch(const ListEntry& entry, QString* error) const;
  // Writes the records and the entry file; entry.file and entry.id name them.
  bool addEntry(const ListEntry& entry, const QList<QByteArray>& records, QString* error) const;
  // Writes records below <data>/incomplete/ (a send file whose connection ended mid-file).
  bool keepIncomplete(const QString& name, const QList<QByteArray>& records, QString* error) const;
  // One above the highest serial of the station's entries of that date, "001" for the first.
  QByteArray nextSerial(const QByteArray& station, const QByteArray& date) const;

  // Letters and digits stay, anything else becomes '_', so outside codes make safe names.
  static QString SafeName(const QByteArray& code);

 private:
  QString path(const QString& relative) const;
  QList<QByteArray> fileLines(const ListEntry& entry) const;

  QString data_dir_;
};

}  // namespace vanhost
