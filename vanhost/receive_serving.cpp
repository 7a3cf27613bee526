// The list inquiry and the receive flow on the host's side. A result file is served in data
// messages of as many whole records as 960 characters hold; each acknowledgement gets the next
// one, the acknowledgement of the last gets the individual end. The fetch is counted when the
// individual end leaves: by then the station has acknowledged every record. The station's
// answer to the individual end may come after its next request, so it is matched by order.
#include "host_conversation.h"
#include "host_messages.h"
#include "list_message.h"

namespace vanhost {
namespace {

// Characters of a data message that carry records; dividing this by the record length gives the
// records per message.
constexpr int kDataArea = 960;
// Cap on records per message even when short records would fit more; it matches the two-digit
// record count in the header.
constexpr int kMaxRecordsPerMessage = 99;

}  // namespace

ConversationStep HostConversation::answerListInquiry(const MessageHeader& h,
                                                     const QByteArray& text) {
  const QByteArrayView type = "0610";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  // Body layout: from date at 64-71, to date at 72-79 and list kind at 80; both dates must be
  // eight digits.
  const auto from = DigitsField(text, kBodyStart, 8);
  const auto to = DigitsField(text, kBodyStart + 8, 8);
  const char kind = text.size() > kBodyStart + 16 ? text[kBodyStart + 16] : '\0';
  if (!from || !to || !IsListKind(kind)) return answer(h, text, type, refusal::kBadInquiry);

  const QList<ListEntry> entries = store_.entries();
  QList<int> counts;
  // counts is built in the same order as entries, so SelectListed can pair them by index.
  for (const ListEntry& e : entries) counts += store_.listedRecordCount(e);
  const QList<ListedFile> listed =
      SelectListed(entries, counts, station_, FieldAt(text, 64, 8), FieldAt(text, 72, 8), kind);
  // An inquiry that lists nothing is answered with a refusal instead of an empty list message.
  if (listed.isEmpty()) return answer(h, text, type, refusal::kNothingListed);

  QList<QByteArray> formatted;
  for (const ListedFile& l : listed) formatted += FormatListEntry(l);
  // The station acknowledges the first message; the rest follow it unasked, and a message of
  // fewer than 23 entries tells that the list is whole.
  QList<QByteArray> replies{reply(h, text, type, "00")};
  const QDateTime at = QDateTime::currentDateTime();
  // The loop runs up to and including formatted.size(), so a size that is a multiple of 23 gets a
  // trailing empty message: 46 entries give messages 1 and 2 of 23 each and message 3 with none,
  // while 10 entries give one message of 10.
  for (qsizetype first = 0; first <= formatted.size(); first += kMaxListEntries)
    replies += FormatListMessage(h, formatted.mid(first, kMaxListEntries), at,
                                 static_cast<int>(first / kMaxListEntries) + 1);
  list_awaiting_acknowledgement_ = true;
  return {replies, false};
}

ConversationStep HostConversation::takeListAcknowledgement() {
  // An unexpected acknowledgement is recorded as a fault but still taken, with no reply.
  if (!list_awaiting_acknowledgement_) fault("list acknowledgement without a list message");
  list_awaiting_acknowledgement_ = false;
  return {};
}

ConversationStep HostConversation::startReceiveFile(const MessageHeader& h,
                                                    const QByteArray& text) {
  const QByteArrayView type = "0710";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  // Only one file, whether sent or served, may be open at a time.
  if (incoming_ || served_) {
    fault("receive request while another file is open");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  const std::optional<ListEntry> entry = store_.findResult(
      station_, h.receiver_id, FieldAt(text, kBodyStart, 8), FieldAt(text, kBodyStart + 8, 3));
  if (!entry) return answer(h, text, type, refusal::kNoSuchFile);
  // Business codes starting with 3 need a kind 3 request, and every other code needs kind 2.
  const char expectedKind = entry->business.startsWith('3') ? '3' : '2';
  if (h.kind_code != expectedKind) {
    fault(QByteArray("receive request of kind ") + h.kind_code + " for business " +
          entry->business);
    return answer(h, text, type, refusal::kWrongKind);
  }
  const int length = store_.recordLength(*entry);
  // A record longer than the data area would give zero records per message in dataMessage, so the
  // serving would never advance; such files are refused here.
  if (length > kDataArea) return answer(h, text, type, refusal::kUnservableFile);
  // Both counters start at zero, and the first data message goes out at once, without waiting for
  // an acknowledgement.
  served_ = ServedFile{*entry, h.kind_code, store_.records(*entry), length, 0, 0};
  return {{dataMessage()}, false};
}

ConversationStep HostConversation::nextDataMessage(const MessageHeader& h, const QByteArray& text) {
  const QByteArray& type = settings_.data_message_type;
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (!served_) {
    fault("receive acknowledgement without a file being served");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  if (h.receiver_id != served_->entry.sender) {
    fault("receive acknowledgement names " + h.receiver_id + ", the file is from " +
          served_->entry.sender);
    return answer(h, text, type, refusal::kWrongReceiver);
  }
  // While records remain, the next data message is sent; once all are sent, the individual end
  // goes out and closes the file.
  if (served_->sent_records < served_->records.size()) return {{dataMessage()}, false};
  return {{individualEnd()}, false};
}

QByteArray HostConversation::dataMessage() {
  ServedFile& f = *served_;
  // For 120-character records, 960/120 gives 8 per message; for 8-character records 120 would fit,
  // but the cap gives 99.
  const int perMessage = qMin(kMaxRecordsPerMessage, kDataArea / f.record_length);
  DataMessage m;
  m.kind_code = f.kind_code;
  m.type = settings_.data_message_type;
  m.sender = f.entry.sender;
  m.station = station_;
  // Block numbers run 1, 2, … for each file, and the last value is the message count the
  // individual end reports.
  m.block_no = ++f.messages;
  m.record_length = f.record_length;
  m.records = f.records.mid(f.sent_records, perMessage);
  f.sent_records += static_cast<int>(m.records.size());
  return FormatDataMessage(m, QDateTime::currentDateTime());
}

QByteArray HostConversation::individualEnd() {
  // The state is copied and then cleared, so a new receive request may open a file before the
  // station answers this end.
  const ServedFile f = *served_;
  served_.reset();
  QString error;
  // A fetch that cannot be counted is recorded as a fault, but the individual end is still sent.
  if (!store_.countFetch(f.entry, &error)) fault("fetch not counted: " + error.toUtf8());
  // Queued so that takeEndAnswer can check the later answer against this file's sender, message
  // count and record count.
  ends_awaiting_answer_.push_back({f.entry.sender, f.messages, f.sent_records});
  return FormatIndividualEnd(station_, f.messages, f.sent_records, QDateTime::currentDateTime());
}

ConversationStep HostConversation::takeEndAnswer(const MessageHeader& h, const QByteArray& text) {
  if (ends_awaiting_answer_.empty()) {
    fault("individual-end answer without an individual end");
    return {};
  }
  // Answers are matched to the ends in the order the ends were sent.
  const EndAwaitingAnswer e = ends_awaiting_answer_.front();
  ends_awaiting_answer_.pop_front();
  // The record count is read at 63-68; a field that is not all digits gives nullopt and so never
  // matches.
  const std::optional<qint64> records = DigitsField(text, 63, 6);
  if (h.receiver_id != e.sender || h.block_no != e.messages || records != e.records) {
    fault("individual-end answer " + h.receiver_id + "/" + QByteArray::number(h.block_no) + "/" +
          FieldAt(text, 63, 6) + " does not match " + e.sender + "/" +
          QByteArray::number(e.messages) + "/" + QByteArray::number(e.records));
  }
  // A mismatch only records a fault, and the answer gets no reply either way.
  return {};
}

}  // namespace vanhost
