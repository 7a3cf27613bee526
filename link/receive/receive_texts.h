#pragma once

#include <QString>

// Texts of the receive grid.
namespace vanlink::receive {

inline QString WaitingText() { return QStringLiteral("수신대기"); }
inline QString RefusedText() { return QStringLiteral("수신불가"); }
inline QString DoneText() { return QStringLiteral("수신완료"); }

}  // namespace vanlink::receive
