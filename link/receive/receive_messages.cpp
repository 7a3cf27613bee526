/*
 * Builds the fixed-width texts the link sends during a receive run and finds the records inside a
 * received data message. Each Format function writes one printf-style pattern into the caller's
 * MessageBuffer through FormatMessage and returns the text length. The fixed digits that open each
 * pattern carry the message code and business code, and precision specifiers cut each code field
 * to its width. ExtractDataRecords reads the header fields of a message's text to decide how many
 * records of what length follow position 64.
 */
#include "receive/receive_messages.h"

#include "receive/message_fields.h"
#include "trade_codes.h"

namespace vanlink::receive {

int KindCodeForWork(QByteArrayView work) {
  // The kind code is a character digit; subtracting '0' turns it into the int that the leading %d
  // of the request and acknowledgement patterns expects, so '3' gives 3.
  return station::KindCodeOf(station::DirectionOfBusiness(work)) - '0';
}

std::size_t FormatReceiveRequest(MessageBuffer& out, int kind_code, const QByteArray& van_user_code,
                                 const QByteArray& sender_code, const DateTimeText& sent_at,
                                 const QByteArray& send_date, const QByteArray& serial) {
  // %.4s cuts each code to four characters even when the array is longer, %14s right-aligns the
  // timestamp in 14 columns, and the send date and serial are cut to 8 and 3.
  return FormatMessage(out, "%d0700100%.4s%.4s%14s00000000100R                      %.8s%.3s",
                       kind_code, van_user_code.constData(), sender_code.constData(),
                       sent_at.data(), send_date.constData(), serial.constData());
}

std::size_t FormatReceiveAcknowledgement(MessageBuffer& out, int kind_code,
                                         const QByteArray& van_user_code,
                                         const QByteArray& sender_code,
                                         const DateTimeText& sent_at) {
  // kBlanks983 ends in a zero byte, so %s appends exactly 983 blanks after the header.
  return FormatMessage(out, "%d0710100%.4s%.4s%14s00000000100%s", kind_code,
                       van_user_code.constData(), sender_code.constData(), sent_at.data(),
                       kBlanks983.data());
}

std::size_t FormatFileEndAnswer(MessageBuffer& out, const QByteArray& van_user_code,
                                const QByteArray& sender_code, const DateTimeText& sent_at,
                                int recv_block_count, int recv_record_count) {
  // Only the first 22 of the blanks are used here; the block count is zero-padded to seven digits
  // and the record count to six.
  return FormatMessage(out, "00810800%.4s%.4s%14s00%07d00%.22s%06d", van_user_code.constData(),
                       sender_code.constData(), sent_at.data(), recv_block_count, kBlanks983.data(),
                       recv_record_count);
}

std::size_t FormatReceiveTotalEnd(MessageBuffer& out, const QByteArray& van_user_code,
                                  const DateTimeText& sent_at, int recv_record_count) {
  // The sender field is the literal VVAN rather than a caller's code, and the record count fills
  // the seven-digit block field.
  return FormatMessage(out, "00800900%.4s%.4s%14s00%07d00%.983s", van_user_code.constData(), "VVAN",
                       sent_at.data(), recv_record_count, kBlanks983.data());
}

DataRecords ExtractDataRecords(QByteArrayView message) {
  DataRecords result;
  result.text = TextBeforeZero(message);
  // The three characters from position 42 give the record length; it is read before the branch
  // because both paths use it, but it is only checked once records are actually to be read.
  const std::optional<int> length = DecimalField(result.text, 42, 3);
  const bool usable_length = length && *length >= 1 && *length <= kMaxRecordLength;
  if (FieldAt(result.text, 2, 4) == "7201") {
    // The clamp keeps a text shorter than the 64-character header from giving a negative room.
    const qsizetype room = std::max<qsizetype>(0, result.text.size() - kRecordsStart);
    if (room == 0) return result;  // nothing behind the header: no record, no length needed
    if (!usable_length) {
      result.refusal = RecordsRefusal::BadRecordLength;
      return result;
    }
    result.record_length = *length;
    // Integer division drops a trailing partial record: 200 characters of room with a length of 60
    // give 3 records and leave 20 characters unread.
    result.count = room / *length;
    return result;
  }
  // Other messages declare their record count in the two characters from position 30.
  const std::optional<int> declared = DecimalField(result.text, 30, 2);
  if (!declared) {
    result.refusal = RecordsRefusal::BadRecordCount;
    return result;
  }
  if (*declared == 0) return result;  // a count of 0 reads no record and needs no length
  if (!usable_length) {
    result.refusal = RecordsRefusal::BadRecordLength;
    return result;
  }
  // With a count of 10 and a length of 100 the records need 64 + 1000 characters of text; a
  // shorter text refuses the message.
  if (kRecordsStart + qsizetype(*declared) * *length > result.text.size()) {
    result.refusal = RecordsRefusal::PastTheText;
    return result;
  }
  result.record_length = *length;
  result.count = *declared;
  return result;
}

}  // namespace vanlink::receive
