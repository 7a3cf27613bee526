// The send flow on the host's side: a send request opens a file, data blocks of up to 12
// records of 80 characters fill it, the block with fewer than 12 records is the last one. The
// file is stored as soon as its last block arrives (the station books it as sent on that answer,
// before the individual end), together with the result file the bank makes of it.
#include "host_conversation.h"
#include "result_maker.h"

namespace vanhost {
namespace {

constexpr int kRecordsPerBlock = 12;
constexpr int kSendRecordLength = 80;

}  // namespace

ConversationStep HostConversation::startSendFile(const MessageHeader& h, const QByteArray& text) {
  const QByteArrayView type = "0710";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (incoming_ || served_) {
    fault("send request while another file is open");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  const QByteArray sentAt = FieldAt(text, 16, 14);
  incoming_ = IncomingFile{h.kind_code, h.receiver_id, sentAt.left(8), sentAt.mid(8), {}, 0, false};
  return answer(h, text, type, "00");
}

ConversationStep HostConversation::storeBlock(const MessageHeader& h, const QByteArray& text) {
  const QByteArrayView type = "0720";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (!incoming_ || incoming_->complete) {
    fault("data block without an open send file");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  if (h.block_no != incoming_->blocks + 1) {
    fault("data block " + QByteArray::number(h.block_no) + " where " +
          QByteArray::number(incoming_->blocks + 1) + " was due");
    return answer(h, text, type, refusal::kWrongBlockNo);
  }
  if (h.record_count > kRecordsPerBlock || FieldAt(text, 42, 3) != "080" ||
      text.size() < kBodyStart + h.record_count * kSendRecordLength) {
    fault("data block " + QByteArray::number(h.block_no) + " is malformed");
    return answer(h, text, type, refusal::kBadBlock);
  }
  for (int i = 0; i < h.record_count; ++i)
    incoming_->records += text.mid(kBodyStart + i * kSendRecordLength, kSendRecordLength);
  ++incoming_->blocks;
  if (h.record_count < kRecordsPerBlock) {
    incoming_->complete = true;
    storeSentFile(FieldAt(text, 24, 6));
  }
  return answer(h, text, type, "00");
}

ConversationStep HostConversation::endSendFile(const MessageHeader& h, const QByteArray& text) {
  const QByteArrayView type = "0810";
  if (const auto refused = sessionRefusal(h)) return answer(h, text, type, *refused);
  if (!incoming_ || !incoming_->complete) {
    fault("individual end before the last data block");
    return answer(h, text, type, refusal::kOutOfTurn);
  }
  const IncomingFile file = *incoming_;
  incoming_.reset();
  const std::optional<qint64> records = DigitsField(text, kBodyStart, 6);
  if (h.block_no != file.blocks || records != file.records.size()) {
    fault("individual end counts " + QByteArray::number(h.block_no) + " blocks and " +
          FieldAt(text, kBodyStart, 6) + " records, the host received " +
          QByteArray::number(file.blocks) + " and " + QByteArray::number(file.records.size()));
    return answer(h, text, type, refusal::kCountsDiffer);
  }
  return answer(h, text, type, "00");
}

// Same records means the same trade date and trade code too: both are in the file's header.
std::optional<ListEntry> HostConversation::sameSentFile(const QList<QByteArray>& records) const {
  for (const ListEntry& entry : store_.entries())
    if (entry.role == "sent" && entry.station == station_ && store_.records(entry) == records)
      return entry;
  return std::nullopt;
}

void HostConversation::storeSentFile(const QByteArray& completedAt) {
  const IncomingFile& file = *incoming_;
  const ResultFile result = MakeResultFile(file.records);
  QByteArray tradeCode = TradeCode(file.records, result.layout);
  if (tradeCode.isEmpty()) tradeCode = QByteArrayLiteral("00");

  ListEntry sent;
  sent.station = station_;
  sent.role = QByteArrayLiteral("sent");
  sent.sender = station_;
  sent.business = file.kind_code == '3' ? QByteArrayLiteral("300") : QByteArrayLiteral("200");
  sent.date = file.date;
  sent.time = file.time;
  sent.done_time = completedAt;
  sent.serial = store_.nextSerial(station_, file.date);
  const QString stem = QStringLiteral("%1-%2-%3")
                           .arg(EntryStore::SafeName(station_), EntryStore::SafeName(file.date),
                                EntryStore::SafeName(sent.serial));
  const QString folder =
      QStringLiteral("files/%1/%2/%3-%4")
          .arg(EntryStore::SafeName(station_), EntryStore::SafeName(file.date),
               EntryStore::SafeName(tradeCode), EntryStore::SafeName(sent.serial));
  sent.id = stem + QStringLiteral("-sent");
  sent.file = folder + QStringLiteral("-sent.dat");

  ListEntry made = sent;
  made.role = QByteArrayLiteral("result");
  made.sender = file.bank;
  made.id = stem + QStringLiteral("-result");
  made.file = folder + QStringLiteral("-result.dat");

  // The host keeps every copy it is sent; a second one of the same records is worth a line, since
  // the bank would pay it twice.
  const std::optional<ListEntry> earlier = sameSentFile(file.records);
  QString error;
  if (!store_.addEntry(sent, file.records, &error))
    fault("send file not stored: " + error.toUtf8());
  if (earlier)
    transcript_.write("DUPLICATE", "station " + station_ + " sent the records of " +
                                       earlier->id.toUtf8() + " again as " + sent.id.toUtf8() +
                                       " (trade code " + tradeCode + ", " +
                                       QByteArray::number(file.records.size()) + " records)");
  if (!store_.addEntry(made, result.records, &error))
    fault("result file not stored: " + error.toUtf8());
}

}  // namespace vanhost
