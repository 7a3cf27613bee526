#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <deque>
#include <optional>

#include "entry_store.h"
#include "message_fields.h"
#include "station_registry.h"
#include "transcript.h"

// What the VAN host answers to each message of one connection, without sockets or cipher: the
// business opening and password change, the send flow (storing the file and making its result
// file), the list inquiry and the receive flow. Handlers live in host_conversation.cpp,
// send_storing.cpp and receive_serving.cpp.
namespace vanhost {

struct ConversationStep {
  QList<QByteArray> replies;  // message texts, in the order they leave
  bool close = false;         // the message could not be understood: end the connection
};

struct ConversationSettings {
  QByteArray data_message_type = QByteArrayLiteral("0730");  // or "0720"
  int opening_window_seconds = 0;  // an opening's sent_at further from the clock is refused; 0: off
  qint64 clock_offset_seconds = 0;
};

class HostConversation {
 public:
  HostConversation(ConversationSettings settings, StationRegistry registry, EntryStore store,
                   Transcript& transcript);

  // text: the decrypted message up to its first zero byte. refusal: answer the message with
  // this response code instead of handling it (messages that get no answer are handled as usual).
  ConversationStep handle(const QByteArray& text, const std::optional<QByteArray>& refusal = {});

  // The connection is gone: report what was left unfinished and keep a half-sent file.
  void connectionEnded();

 private:
  struct IncomingFile {
    char kind_code = '3';
    QByteArray bank;
    QByteArray date;
    QByteArray time;
    QList<QByteArray> records;
    int blocks = 0;
    bool complete = false;
  };
  struct ServedFile {
    ListEntry entry;
    char kind_code = '3';
    QList<QByteArray> records;
    int record_length = 80;
    int sent_records = 0;
    int messages = 0;
  };
  struct EndAwaitingAnswer {
    QByteArray sender;
    int messages = 0;
    int records = 0;
  };

  ConversationStep openBusiness(const MessageHeader& h, const QByteArray& text);
  ConversationStep changePassword(const MessageHeader& h, const QByteArray& text);
  ConversationStep totalEnd(const MessageHeader& h, const QByteArray& text);

  ConversationStep startSendFile(const MessageHeader& h, const QByteArray& text);
  ConversationStep storeBlock(const MessageHeader& h, const QByteArray& text);
  ConversationStep endSendFile(const MessageHeader& h, const QByteArray& text);
  void storeSentFile(const QByteArray& completedAt);

  ConversationStep answerListInquiry(const MessageHeader& h, const QByteArray& text);
  ConversationStep takeListAcknowledgement();
  ConversationStep startReceiveFile(const MessageHeader& h, const QByteArray& text);
  ConversationStep nextDataMessage(const MessageHeader& h, const QByteArray& text);
  ConversationStep takeEndAnswer(const MessageHeader& h, const QByteArray& text);
  QByteArray dataMessage();
  QByteArray individualEnd();

  // A reply of 64 characters: the request's header with sender and receiver swapped, the given
  // type and code, the request's direction flag and 22 blanks.
  QByteArray reply(const MessageHeader& h, const QByteArray& text, QByteArrayView type,
                   QByteArrayView code) const;
  ConversationStep answer(const MessageHeader& h, const QByteArray& text, QByteArrayView type,
                          QByteArrayView code) const;
  // The type a request is answered with, and whether it gets an answer at all.
  std::optional<QByteArray> replyType(const QByteArray& text) const;
  // The refusal code when the business day is not open or the sender is not the opened
  // station; nullopt when the request may be handled.
  std::optional<QByteArray> sessionRefusal(const MessageHeader& h) const;
  void fault(const QByteArray& what) { transcript_.write("FAULT", what); }
  QDateTime now() const {
    return QDateTime::currentDateTime().addSecs(settings_.clock_offset_seconds);
  }
  // The stored sent file of this station with the same records, if any.
  std::optional<ListEntry> sameSentFile(const QList<QByteArray>& records) const;

  ConversationSettings settings_;
  StationRegistry registry_;
  EntryStore store_;
  Transcript& transcript_;

  QByteArray station_;  // the opened station; empty before an accepted opening
  std::optional<IncomingFile> incoming_;
  std::optional<ServedFile> served_;
  std::deque<EndAwaitingAnswer> ends_awaiting_answer_;
  bool list_awaiting_acknowledgement_ = false;
};

// Response codes of the host's refusals.
namespace refusal {
inline constexpr QByteArrayView kUnknownStation = "10";
inline constexpr QByteArrayView kWrongPassword = "11";
inline constexpr QByteArrayView kNotOpen = "12";
inline constexpr QByteArrayView kBadNewPassword = "13";
inline constexpr QByteArrayView kWrongReceiver = "14";
inline constexpr QByteArrayView kBadInquiry = "15";
inline constexpr QByteArrayView kStaleOpening = "16";
inline constexpr QByteArrayView kRegistryUnwritable = "19";
inline constexpr QByteArrayView kNothingListed = "20";
inline constexpr QByteArrayView kNoSuchFile = "21";
inline constexpr QByteArrayView kUnservableFile = "22";
inline constexpr QByteArrayView kWrongKind = "23";
inline constexpr QByteArrayView kOutOfTurn = "30";
inline constexpr QByteArrayView kWrongBlockNo = "31";
inline constexpr QByteArrayView kBadBlock = "32";
inline constexpr QByteArrayView kBadLength = "33";
inline constexpr QByteArrayView kCountsDiffer = "34";
}  // namespace refusal

}  // namespace vanhost
