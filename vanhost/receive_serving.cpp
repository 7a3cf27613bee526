// The list inquiry and the receive flow on the host's side. A result file is served in data
// messages of as many whole records as 960 characters hold; each acknowledgement gets the next
// one, the acknowledgement of the last gets the individual end. The fetch is counted when the
// individual end leaves: by then the station has acknowledged every record. The station's
// answer to the individual end may come after its next request, so it is matched by order.
#include "host_conversation.h"
#include "list_message.h"

namespace vanhost {
namespace {

constexpr int kDataArea = 960;
constexpr int kMaxRecordsPerMessage = 99;

}  // namespace

ConversationStep HostConversation::answerListInquiry(const MessageHeader& h,
                                                     const QByteArray& text) {
  const QByteArrayView type = "0610";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  const auto from = DigitsField(text, kBodyStart, 8);
  const auto to = DigitsField(text, kBodyStart + 8, 8);
  const char kind = text.size() > kBodyStart + 16 ? text[kBodyStart + 16] : '\0';
  if (!from || !to || !IsListKind(kind)) return answer(h, text, type, refusal::kBadInquiry);

  const QList<ListEntry> entries = store_.entries();
  QList<int> counts;
  for (const ListEntry& e : entries) counts += store_.listedRecordCount(e);
  const QList<ListedFile> listed =
      SelectListed(entries, counts, station_, FieldAt(text, 64, 8), FieldAt(text, 72, 8), kind);
  if (listed.isEmpty()) return answer(h, text, type, refusal::kNothingListed);

  MessageHeader list = h;
  list.messageType = QByteArrayLiteral("0620");
  list.senderId = h.receiverId;
  list.receiverId = h.senderId;
  list.sentAt = QDateTime::currentDateTime();
  list.recordCount = static_cast<int>(listed.size());
  list.blockNo = 1;
  list.responseCode = QByteArrayLiteral("00");
  QByteArray message = FormatHeader(list) + QByteArray(23, ' ');
  for (const ListedFile& l : listed) message += FormatListEntry(l);
  listAwaitingAcknowledgement_ = true;
  return {{reply(h, text, type, "00"), message}, false};
}

ConversationStep HostConversation::takeListAcknowledgement() {
  if (!listAwaitingAcknowledgement_) fault("list acknowledgement without a list message");
  listAwaitingAcknowledgement_ = false;
  return {};
}

ConversationStep HostConversation::startReceiveFile(const MessageHeader& h,
                                                    const QByteArray& text) {
  const QByteArrayView type = "0710";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (incoming_ || served_) {
    fault("receive request while another file is open");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  const std::optional<ListEntry> entry = store_.findResult(
      station_, h.receiverId, FieldAt(text, kBodyStart, 8), FieldAt(text, kBodyStart + 8, 3));
  if (!entry) return answer(h, text, type, refusal::kNoSuchFile);
  const char expectedKind = entry->business.startsWith('3') ? '3' : '2';
  if (h.kindCode != expectedKind) {
    fault(QByteArray("receive request of kind ") + h.kindCode + " for business " + entry->business);
    return answer(h, text, type, refusal::kWrongKind);
  }
  const int length = store_.recordLength(*entry);
  if (length > kDataArea) return answer(h, text, type, refusal::kUnservableFile);
  served_ = ServedFile{*entry, h.kindCode, store_.records(*entry), length, 0, 0};
  return {{dataMessage()}, false};
}

ConversationStep HostConversation::nextDataMessage(const MessageHeader& h, const QByteArray& text) {
  const QByteArray& type = settings_.dataMessageType;
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (!served_) {
    fault("receive acknowledgement without a file being served");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  if (h.receiverId != served_->entry.sender) {
    fault("receive acknowledgement names " + h.receiverId + ", the file is from " +
          served_->entry.sender);
    return answer(h, text, type, refusal::kWrongReceiver);
  }
  if (served_->sentRecords < served_->records.size()) return {{dataMessage()}, false};
  return {{individualEnd()}, false};
}

QByteArray HostConversation::dataMessage() {
  ServedFile& f = *served_;
  const int perMessage = qMin(kMaxRecordsPerMessage, kDataArea / f.recordLength);
  const int n = static_cast<int>(qMin<qsizetype>(perMessage, f.records.size() - f.sentRecords));
  ++f.messages;
  MessageHeader h;
  h.kindCode = f.kindCode;
  h.messageType = settings_.dataMessageType;
  h.workCode = QByteArrayLiteral("100");
  h.senderId = f.entry.sender;
  h.receiverId = station_;
  h.sentAt = QDateTime::currentDateTime();
  h.recordCount = n;
  h.blockNo = f.messages;
  QByteArray message = FormatHeader(h) + 'R' +
                       QByteArray::number(f.recordLength).rightJustified(3, '0') +
                       QByteArray(19, ' ');
  for (int i = 0; i < n; ++i) message += f.records[f.sentRecords + i];
  f.sentRecords += n;
  return message;
}

QByteArray HostConversation::individualEnd() {
  const ServedFile f = *served_;
  served_.reset();
  QString error;
  if (!store_.countFetch(f.entry, &error)) fault("fetch not counted: " + error.toUtf8());
  endsAwaitingAnswer_.push_back({f.entry.sender, f.messages, f.sentRecords});
  MessageHeader h;
  h.kindCode = '0';
  h.messageType = QByteArrayLiteral("0800");
  h.workCode = QByteArrayLiteral("800");
  h.senderId = QByteArrayLiteral("VVAN");
  h.receiverId = station_;
  h.sentAt = QDateTime::currentDateTime();
  h.recordCount = 0;
  h.blockNo = f.messages;
  return FormatHeader(h) + 'R' + QByteArray(22, ' ') +
         QByteArray::number(f.sentRecords).rightJustified(6, '0');
}

ConversationStep HostConversation::takeEndAnswer(const MessageHeader& h, const QByteArray& text) {
  if (endsAwaitingAnswer_.empty()) {
    fault("individual-end answer without an individual end");
    return {};
  }
  const EndAwaitingAnswer e = endsAwaitingAnswer_.front();
  endsAwaitingAnswer_.pop_front();
  const std::optional<qint64> records = DigitsField(text, 63, 6);
  if (h.receiverId != e.sender || h.blockNo != e.messages || records != e.records) {
    fault("individual-end answer " + h.receiverId + "/" + QByteArray::number(h.blockNo) + "/" +
          FieldAt(text, 63, 6) + " does not match " + e.sender + "/" +
          QByteArray::number(e.messages) + "/" + QByteArray::number(e.records));
  }
  return {};
}

}  // namespace vanhost
