#pragma once

#include "session/link_buffers.h"
#include "session/message_header.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>

// The messages of a receive run: the file receive request, the acknowledgement of each data
// message, the answer to the VAN host's individual end and the total end, and the records a data
// message carries.
namespace vanlink::receive {

// The 983 blanks behind the header of the list acknowledgement, the receive acknowledgement and
// the total end.
inline constexpr auto kBlanks983 = [] {
  std::array<char, 984> blanks{};
  for (std::size_t i = 0; i + 1 < blanks.size(); ++i) blanks[i] = ' ';
  return blanks;
}();

// A record is never longer than this; a longer record length is refused.
inline constexpr int kMaxRecordLength = 149;
inline constexpr qsizetype kRecordsStart = 64;

// The kind code of a receive request for a file of this business code: 3 deposit, 2 withdrawal.
int KindCodeForWork(QByteArrayView work);

// 0700/100 "R", 75 characters with four-character codes. Each returns the text length.
std::size_t FormatReceiveRequest(MessageBuffer& out, int kind_code, const QByteArray& van_user_code,
                                 const QByteArray& sender_code, const DateTimeText& sent_at,
                                 const QByteArray& send_date, const QByteArray& serial);

// 0710/100, the same for every data message of a file.
std::size_t FormatReceiveAcknowledgement(MessageBuffer& out, int kind_code,
                                         const QByteArray& van_user_code,
                                         const QByteArray& sender_code,
                                         const DateTimeText& sent_at);

// 0810/800, 69 characters: the answer to the VAN host's individual end.
std::size_t FormatFileEndAnswer(MessageBuffer& out, const QByteArray& van_user_code,
                                const QByteArray& sender_code, const DateTimeText& sent_at,
                                int recv_block_count, int recv_record_count);

// 0800/900 of the receive run: its block number is the last file's record count.
std::size_t FormatReceiveTotalEnd(MessageBuffer& out, const QByteArray& van_user_code,
                                  const DateTimeText& sent_at, int recv_record_count);

enum class RecordsRefusal { None, BadRecordLength, BadRecordCount, PastTheText };

// Where the records of one data message lie in its text.
struct DataRecords {
  RecordsRefusal refusal = RecordsRefusal::None;
  QByteArrayView text;  // the message text, up to its first zero byte
  qsizetype record_length = 0;
  qsizetype count = 0;

  QByteArrayView record(qsizetype i) const {
    return text.sliced(kRecordsStart + i * record_length, record_length);
  }
};

// The records of one data message. Records are read only from within the message text (the
// characters before its first zero byte): a count that is not a number, a count that reaches past
// the text, and a record length of 0, above 149 or not a number where records are to be read
// refuse the whole message. A count of 0 reads nothing, whatever the record length says. A
// message whose characters 2-5 read "7201" carries as many whole records as its text holds.
DataRecords ExtractDataRecords(QByteArrayView message);

}  // namespace vanlink::receive
