#pragma once

#include <QByteArray>
#include <QList>

// The station's requests, formatted as the link program formats them, for driving the host.
namespace vanhost_test {

inline const QByteArray kStation = QByteArrayLiteral("ST01");
inline const QByteArray kBank = QByteArrayLiteral("BK01");
inline const QByteArray kNow = QByteArrayLiteral("20261216101500");
inline const QByteArray kToday = QByteArrayLiteral("20261216");

QByteArray Opening(const QByteArray& password, const QByteArray& station = kStation);
QByteArray PasswordChange(const QByteArray& current, const QByteArray& next);
QByteArray SendRequest(char kind, const QByteArray& bank = kBank);
// records: up to 12 records of at most 80 characters.
QByteArray DataBlock(char kind, int blockNo, const QList<QByteArray>& records,
                     const QByteArray& bank = kBank);
QByteArray SendFileEnd(int blocks, int records);
QByteArray TotalEnd(int blockNo = 0);
QByteArray ListInquiry(const QByteArray& from, const QByteArray& to, char kind);
QByteArray ListAcknowledgement();
QByteArray ReceiveRequest(char kind, const QByteArray& sender, const QByteArray& date,
                          const QByteArray& serial);
QByteArray ReceiveAcknowledgement(char kind, const QByteArray& sender);
QByteArray EndAnswer(const QByteArray& sender, int blocks, int records);

// A numbered-layout transfer file: header, one "22" record per account/amount, "33" trailer.
QList<QByteArray> NumberedFile(const QByteArray& tradeCode,
                               const QList<std::pair<QByteArray, qint64>>& accounts);
// A lettered-layout transfer file: header, "D" records, "E" trailer.
QList<QByteArray> LetteredFile(const QByteArray& tradeCode,
                               const QList<std::pair<QByteArray, qint64>>& accounts);

// Sends a whole file as the link program cuts it: blocks of 12, the last one shorter (an
// extra empty block when the count is a multiple of 12).
QList<QByteArray> DataBlocks(char kind, const QList<QByteArray>& records);

}  // namespace vanhost_test
