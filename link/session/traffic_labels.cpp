/*
 * Holds the traffic-log labels as CP949 bytes. Each function encodes its text once, on its first
 * call, and afterwards returns the same stored bytes, so callers can keep the reference.
 */
#include "session/traffic_labels.h"

#include "cp949.h"

namespace vanlink::labels {

// A function-local static is initialised only once, even when the first calls come from several
// threads at the same time.
#define VANLINK_LABEL(name, text)                                 \
  const QByteArray& name() {                                      \
    static const QByteArray bytes = station::cp949::Encode(text); \
    return bytes;                                                 \
  }

VANLINK_LABEL(Station, u"가맹점")
VANLINK_LABEL(Host, u"VOREL")
VANLINK_LABEL(StationDecrypted, u"가맹점(Dec)")
VANLINK_LABEL(SeedKey, u"SeedKey")
VANLINK_LABEL(OpeningPlain, u"개시전문(변환전)")
VANLINK_LABEL(PasswordChangePlain, u"패스워드변경전문(변환전)")
VANLINK_LABEL(SendRequest, u"VOREL(송신요청전문)")
VANLINK_LABEL(DataSend, u"VOREL(데이타송신)")
VANLINK_LABEL(SendIndividualEnd, u"VOREL(개별종료요청전문)")
VANLINK_LABEL(SendTotalEnd, u"VOREL(전체종료요청전문)")
VANLINK_LABEL(ListInquiry, u"목록조회요청")
VANLINK_LABEL(ListAck, u"목록조회응답")
VANLINK_LABEL(ReceiveRequest, u"파일수신요청")
VANLINK_LABEL(ReceiveAck, u"수신응답1")
VANLINK_LABEL(IndividualEndReply, u"개별종료응답)")
VANLINK_LABEL(ReceiveTotalEnd, u"전체종료")

#undef VANLINK_LABEL

}  // namespace vanlink::labels
