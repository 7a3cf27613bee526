#pragma once

#include <QString>

// Texts of the receive grid.
namespace vanlink::receive {

inline QString WaitingText() { return QStringLiteral("수신대기"); }
inline QString RefusedText() { return QStringLiteral("수신불가"); }
inline QString DoneText() { return QStringLiteral("수신완료"); }

inline QString DepositText() { return QStringLiteral("입금"); }
inline QString WithdrawalText() { return QStringLiteral("출금"); }

}  // namespace vanlink::receive
