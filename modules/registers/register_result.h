#pragma once

#include "tables.h"

#include <QSqlDatabase>
#include <QString>
#include <initializer_list>

// What a change to one of the branch's registers came to: done, or the clerk's reason why not.
namespace registers {

struct RegisterResult {
  bool ok = false;
  QString error;
};

inline RegisterResult Done() { return {true, QString()}; }
inline RegisterResult Refused(QString error) { return {false, std::move(error)}; }

// A text field of a register: trimmed, at most `max` characters, no line breaks or other control
// characters (the lists, exports and the viewer show each on one line).
bool IsPlainText(const QString& text, int max);

// "데이타베이스에 기록할 수 없습니다: ..." with the driver's detail.
QString DatabaseFault(const QString& detail);

// Deletes the rows matching `where` from each table in turn, all or none.
RegisterResult DeleteTogether(const QSqlDatabase& db, std::initializer_list<station::Table> tables,
                              const station::Conditions& where);

}  // namespace registers
