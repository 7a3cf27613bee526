/*
 * Decides the host's answer to each decrypted message of one connection, with no socket or cipher
 * involved. handle reads the header and sorts the message by its first eight characters or, for
 * block messages, by MessageCode and the direction flag at position 41. It then applies a forced
 * refusal, checks the length and passes the message to its handler. The handlers share the session
 * state held in the object: the opened station, the incoming send file, the file being served,
 * ends awaiting an answer and the pending list acknowledgement. So requests that call
 * sessionRefusal are refused until an opening is accepted, and connectionEnded reports and clears
 * whatever is left.
 */
#include "host_conversation.h"

#include "host_messages.h"

#include <cstdlib>

namespace vanhost {
namespace {

enum class Request {
  Opening,
  PasswordChange,
  ListInquiry,
  ListAcknowledgement,
  SendRequest,
  DataBlock,
  SendFileEnd,
  TotalEnd,
  ReceiveRequest,
  ReceiveAcknowledgement,
  EndAnswer,
  Unknown
};

// Fixed requests are matched on their first eight characters. Any other request must start with
// '2' or '3' and is told apart by its message code and flag; a text of 41 characters or fewer
// gives the flag '\0', which matches no block request.
Request Identify(const QByteArray& text) {
  const QByteArray head = text.left(8);
  if (head == "00800100") return Request::Opening;
  if (head == "30300100") return Request::PasswordChange;
  if (head == "00600100") return Request::ListInquiry;
  if (head == "00620100") return Request::ListAcknowledgement;
  if (head == "00800800") return Request::SendFileEnd;
  if (head == "00800900") return Request::TotalEnd;
  if (head == "00810800") return Request::EndAnswer;
  if (text[0] != '2' && text[0] != '3') return Request::Unknown;
  const QByteArray code = MessageCode(text);
  const char flag = text.size() > 41 ? text[41] : '\0';
  if (code == "0700100" && flag == 'S') return Request::SendRequest;
  if (code == "0700100" && flag == 'R') return Request::ReceiveRequest;
  if (code == "0710100" && flag == 'S') return Request::DataBlock;
  // A blank flag is the station's acknowledgement of a data message; it is answered with the next
  // data message rather than with a plain reply.
  if (code == "0710100" && flag == ' ') return Request::ReceiveAcknowledgement;
  return Request::Unknown;
}

// The length of each request as the station formats it; a password change runs longer when
// the new password has more than 10 characters.
bool HasItsLength(Request request, qsizetype length) {
  switch (request) {
    case Request::Opening:
      return length == 84;
    case Request::PasswordChange:
      // At least 84 characters: for example, a new password of 14 characters runs 4 characters
      // past its 10-character field, giving 88.
      return length >= 84;
    case Request::ListInquiry:
      return length == 81;
    case Request::SendFileEnd:
      return length == 70;
    case Request::ReceiveRequest:
      return length == 75;
    case Request::EndAnswer:
      return length == 69;
    // Every other request, including list acknowledgements, send requests, data blocks, receive
    // acknowledgements and total ends, must be exactly kMessageSize long.
    default:
      return length == kMessageSize;
  }
}

}  // namespace

HostConversation::HostConversation(ConversationSettings settings, StationRegistry registry,
                                   EntryStore store, Transcript& transcript)
    : settings_(std::move(settings)),
      registry_(std::move(registry)),
      store_(std::move(store)),
      transcript_(transcript) {}

// nullopt marks requests that get no answer (list acknowledgements, end answers and anything
// unknown). handle relies on this to decide whether a forced refusal or a bad length can be
// answered at all.
std::optional<QByteArray> HostConversation::replyType(const QByteArray& text) const {
  switch (Identify(text)) {
    case Request::Opening:
    case Request::SendFileEnd:
    case Request::TotalEnd:
      return QByteArrayLiteral("0810");
    case Request::PasswordChange:
      return QByteArrayLiteral("0310");
    case Request::ListInquiry:
      return QByteArrayLiteral("0610");
    case Request::SendRequest:
    case Request::ReceiveRequest:
      return QByteArrayLiteral("0710");
    case Request::DataBlock:
      return QByteArrayLiteral("0720");
    case Request::ReceiveAcknowledgement:
      // Here the reply is the data message itself, so it uses the configured type, 0730 or 0720.
      return settings_.data_message_type;
    default:
      return std::nullopt;
  }
}

ConversationStep HostConversation::handle(const QByteArray& text,
                                          const std::optional<QByteArray>& refusal) {
  const std::optional<MessageHeader> header = ReadHeader(text);
  const Request request = header ? Identify(text) : Request::Unknown;
  if (request == Request::Unknown) {
    fault("message not understood: " + text.left(kBodyStart));
    // No reply, and close is set, so the connection is ended.
    return {{}, true};
  }
  const MessageHeader& h = *header;
  const std::optional<QByteArray> type = replyType(text);
  // A forced refusal is applied before the length check, so even a request of the wrong length
  // gets the chosen code. Requests with no reply type fall through and are handled as usual.
  if (refusal && type) return answer(h, text, *type, *refusal);
  if (!HasItsLength(request, text.size())) {
    fault(text.left(8) + " message of " + QByteArray::number(text.size()) + " characters");
    if (type) return answer(h, text, *type, refusal::kBadLength);
    // A request that gets no answer and has a wrong length is dropped, but the connection stays
    // open.
    return {};
  }
  switch (request) {
    case Request::Opening:
      return openBusiness(h, text);
    case Request::PasswordChange:
      return changePassword(h, text);
    case Request::ListInquiry:
      return answerListInquiry(h, text);
    case Request::ListAcknowledgement:
      return takeListAcknowledgement();
    case Request::SendRequest:
      return startSendFile(h, text);
    case Request::DataBlock:
      return storeBlock(h, text);
    case Request::SendFileEnd:
      return endSendFile(h, text);
    case Request::TotalEnd:
      return totalEnd(h, text);
    case Request::ReceiveRequest:
      return startReceiveFile(h, text);
    case Request::ReceiveAcknowledgement:
      return nextDataMessage(h, text);
    case Request::EndAnswer:
      return takeEndAnswer(h, text);
    case Request::Unknown:
      break;
  }
  return {{}, true};
}

QByteArray HostConversation::reply(const MessageHeader& h, const QByteArray& text,
                                   QByteArrayView type, QByteArrayView code) const {
  // The direction flag is the character right after the header; a request that ends at the header
  // gets a blank flag.
  const char flag = text.size() > kHeaderSize ? text[kHeaderSize] : ' ';
  return FormatReply(h, flag, type, code, now());
}

ConversationStep HostConversation::answer(const MessageHeader& h, const QByteArray& text,
                                          QByteArrayView type, QByteArrayView code) const {
  return {{reply(h, text, type, code)}, false};
}

std::optional<QByteArray> HostConversation::sessionRefusal(const MessageHeader& h) const {
  // The "not open" check comes first, so before any accepted opening every sender gets 12, known
  // or not.
  if (station_.isEmpty()) return refusal::kNotOpen.toByteArray();
  if (h.sender_id != station_) return refusal::kUnknownStation.toByteArray();
  return std::nullopt;
}

ConversationStep HostConversation::openBusiness(const MessageHeader& h, const QByteArray& text) {
  const QByteArrayView type = "0810";
  if (h.receiver_id != "VVAN") return answer(h, text, type, refusal::kWrongReceiver);
  // A recorded opening replayed later is no opening of today's business, and a sent_at that is
  // no date at all gives no difference to measure.
  const int window = settings_.opening_window_seconds;
  // For example, with a window of 600 and a sent_at 11 minutes behind the host's clock, secsTo
  // gives 660 in absolute value, which exceeds 600, so the opening is refused with 16. A window of
  // 0 skips the clock check, but a sent_at that is not a date is still refused.
  if (!h.sent_at.isValid() || (window > 0 && std::abs(h.sent_at.secsTo(now())) > window)) {
    // From here on, each refusal clears station_, so a failed opening also ends a session opened
    // earlier; later requests then get 12.
    station_.clear();
    fault(
        "stale opening: sent_at " +
        (h.sent_at.isValid() ? DateTimeText(h.sent_at) : FieldAt(text, 16, 14) + " (not a date)") +
        ", host clock " + DateTimeText(now()));
    return answer(h, text, type, refusal::kStaleOpening);
  }
  if (!registry_.knows(h.sender_id)) {
    station_.clear();
    return answer(h, text, type, refusal::kUnknownStation);
  }
  // The password is the 10 characters at kBodyStart.
  if (!registry_.passwordMatches(h.sender_id, FieldAt(text, kBodyStart, 10))) {
    station_.clear();
    return answer(h, text, type, refusal::kWrongPassword);
  }
  // station_ keeps this sender for the rest of the connection; sessionRefusal compares every later
  // sender against it.
  station_ = h.sender_id;
  return answer(h, text, type, "00");
}

// The session is checked before the receiver, and the current password must be given again before
// a new one is accepted.
ConversationStep HostConversation::changePassword(const MessageHeader& h, const QByteArray& text) {
  const QByteArrayView type = "0310";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (h.receiver_id != "VVAN") return answer(h, text, type, refusal::kWrongReceiver);
  if (!registry_.passwordMatches(h.sender_id, FieldAt(text, kBodyStart, 10)))
    return answer(h, text, type, refusal::kWrongPassword);
  // The new password is right-aligned in its field ("%10s"), longer ones run past it.
  const QByteArray newPassword = text.mid(kBodyStart + 10).trimmed();
  // A new-password field of only blanks trims to empty and is refused with 13.
  if (newPassword.isEmpty()) return answer(h, text, type, refusal::kBadNewPassword);
  QString error;
  // setPassword writes the registry. When it fails, the fault is logged with the registry's own
  // error text and the station gets 19.
  if (!registry_.setPassword(h.sender_id, newPassword, &error)) {
    fault("registry not written: " + error.toUtf8());
    return answer(h, text, type, refusal::kRegistryUnwritable);
  }
  return answer(h, text, type, "00");
}

// Accepted only when no send file is open and no file is being served. station_ is left set, so
// the session stays open.
ConversationStep HostConversation::totalEnd(const MessageHeader& h, const QByteArray& text) {
  const QByteArrayView type = "0810";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (incoming_) {
    fault("total end while a send file is open");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  if (served_) {
    fault("total end while file " + served_->entry.serial + " is being served");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  return answer(h, text, type, "00");
}

// A stored file that never got its individual end is only reported. A half-sent file keeps its
// records in the store under station, file date and the time of day to the millisecond, for
// example a name ending in 143005123 at 14:30:05.123.
void HostConversation::connectionEnded() {
  if (incoming_ && incoming_->complete) {
    fault("connection ended before the individual end of a stored send file");
  } else if (incoming_) {
    const QString name =
        QStringLiteral("%1-%2-%3")
            .arg(EntryStore::SafeName(station_), EntryStore::SafeName(incoming_->date),
                 QDateTime::currentDateTime().toString(u"HHmmsszzz"));
    QString error;
    if (!store_.keepIncomplete(name, incoming_->records, &error))
      fault("incomplete send file not kept: " + error.toUtf8());
    // This report is written even when keepIncomplete failed just above.
    fault("connection ended in the middle of a send file; " +
          QByteArray::number(incoming_->records.size()) + " records kept as incomplete/" +
          name.toUtf8() + ".dat");
  }
  if (served_) fault("connection ended while file " + served_->entry.serial + " was being served");
  for (const EndAwaitingAnswer& e : ends_awaiting_answer_)
    fault("no answer to the individual end of a file from " + e.sender);
  if (list_awaiting_acknowledgement_) fault("the list message was not acknowledged");
  // All per-file state is cleared here; station_ is not touched.
  incoming_.reset();
  served_.reset();
  ends_awaiting_answer_.clear();
  list_awaiting_acknowledgement_ = false;
}

}  // namespace vanhost
