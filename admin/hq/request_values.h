#pragma once

#include "hq/chain_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>
#include <variant>

// The values a page takes from its address, each checked before anything reads the database.
namespace hq {

using Params = QList<std::pair<QString, QString>>;

// Why a request is refused: the status and the sentence the page shows.
struct Refusal {
  int status = 400;
  QString message;
};

template <typename T>
using Checked = std::variant<T, Refusal>;

// At most 16 parameters, none given twice, each value at most 64 characters (a password 256).
std::optional<Refusal> CheckParams(const Params& params);

QString Param(const Params& params, const QString& key);

// YYYY-MM-DD; `fallback` when the parameter is absent.
Checked<QDate> DateParam(const Params& params, const QString& key, QDate fallback);
// A station's code as its schema is named; whether the chain has it is the reader's to say.
Checked<QString> StationParam(const Params& params);
// The file of /file: date, institution and trade code.
Checked<FileKey> FileParam(const Params& params);

enum class Format { Page, Csv, Xlsx };
Checked<Format> FormatParam(const Params& params);

}  // namespace hq
