#pragma once

#include <QByteArray>

// The labels and event texts of the traffic log, as the CP949 bytes the log file holds.
namespace vanlink::labels {

const QByteArray& Station();              // 가맹점
const QByteArray& Host();                 // VOREL
const QByteArray& StationDecrypted();     // 가맹점(Dec)
const QByteArray& SeedKey();              // SeedKey
const QByteArray& OpeningPlain();         // 개시전문(변환전)
const QByteArray& PasswordChangePlain();  // 패스워드변경전문(변환전)
const QByteArray& SendRequest();          // VOREL(송신요청전문)
const QByteArray& DataSend();             // VOREL(데이타송신)
const QByteArray& SendIndividualEnd();    // VOREL(개별종료요청전문)
const QByteArray& SendTotalEnd();         // VOREL(전체종료요청전문)
const QByteArray& ListInquiry();          // 목록조회요청
const QByteArray& ListAck();              // 목록조회응답
const QByteArray& ReceiveRequest();       // 파일수신요청
const QByteArray& ReceiveAck();           // 수신응답1
const QByteArray& IndividualEndReply();   // 개별종료응답)
const QByteArray& ReceiveTotalEnd();      // 전체종료

}  // namespace vanlink::labels
