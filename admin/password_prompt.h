#pragma once

#include <QString>
#include <QTextStream>
#include <optional>

namespace admin {

// Asks for a new login password on the terminal, without echo, twice. nullopt with the reason when
// standard input is no terminal or the two entries differ.
std::optional<QString> AskLoginPassword(QTextStream& in, QTextStream& prompt, QString* error);

// Asks for `what` on the terminal, without echo, twice; nullopt with `mismatch` when the two
// entries differ.
std::optional<QString> AskTwiceWithoutEcho(QTextStream& in, QTextStream& prompt,
                                           const QString& what, const QString& mismatch,
                                           QString* error);

}  // namespace admin
