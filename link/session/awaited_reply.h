#pragma once

namespace vanlink {

// The reply the session waits for, by the numbers the system uses: only append, never renumber.
// An incoming message is routed by this alone.
enum class AwaitedReply : int {
  None = 0,
  Key = 1,                // "OK" to the key frame
  SendRequest = 2,        // 송신요청
  BusinessOpening = 3,    // 업무개시
  PasswordChange = 4,     // 패스워드 변경
  DataBlock = 5,          // a block of a file being sent
  SendIndividualEnd = 6,  // 개별종료 of a sent file
  SendTotalEnd = 7,       // 전체종료 of a send run
  ListInquiry = 8,        // 목록조회
  ListAcknowledged = 9,   // the list was acknowledged; nothing more is due
  ReceiveRequest = 10,    // 수신요청
  ReceiveAck = 11,        // the answer to an acknowledged block: the next block or the file end
  ReceiveTotalEnd = 13,   // 전체종료 of a receive run
};

}  // namespace vanlink
