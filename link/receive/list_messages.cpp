/*
 * Builds the two outgoing messages of the list inquiry and turns the VAN host's list message into
 * receive grid rows. ListMessageRows cuts the text at its first zero byte, reads the entry count
 * from two digits at position 30, and slices fixed-width entries from kListEntriesStart.
 * ListEntryRow reads each entry field with FieldAt, which stops at the end of the entry, and
 * decodes the text as CP949. The kind letter decides the status: only a receive kind is marked
 * waiting, and every other kind is marked refused.
 */
#include "receive/list_messages.h"

#include "cp949.h"
#include "receive/message_fields.h"
#include "receive/receive_messages.h"
#include "receive/receive_texts.h"
#include "trade_codes.h"

namespace vanlink::receive {
namespace {

// R, E and B are the three receive kinds that IsReceiveKind accepts. S and A both show the send
// text. Any other letter gives an empty text, so its row is refused.
QString KindText(char kind) {
  switch (kind) {
    case 'R':
      return QStringLiteral("수신");
    case 'E':
      return QStringLiteral("미수신");
    case 'B':
      return QStringLiteral("기수신");
    case 'S':
    case 'A':
      return QStringLiteral("송신");
    default:
      return QString();
  }
}

// When the entry is shorter than offset plus width, the cell holds only what is there, down to an
// empty string.
QString Cell(QByteArrayView entry, qsizetype offset, qsizetype width) {
  return station::cp949::Decode(FieldAt(entry, offset, width));
}

}  // namespace

std::size_t FormatListInquiry(MessageBuffer& out, const QByteArray& van_user_code,
                              const DateTimeText& sent_at, const char* list_from_date,
                              const char* list_to_date, const char* list_kind) {
  // The precision in each %.Ns cuts its argument to that width. %14s pads a shorter sent_at on the
  // left, so the fields after it keep their positions.
  return FormatMessage(out, "00600100%.4s%.4s%14s00000000100                       %.8s%.8s%.1s",
                       van_user_code.constData(), "VVAN", sent_at.data(), list_from_date,
                       list_to_date, list_kind);
}

std::size_t FormatListAcknowledgement(MessageBuffer& out, const QByteArray& van_user_code,
                                      const DateTimeText& sent_at) {
  // %.983s takes at most 983 characters of kBlanks983 as the body after the header fields.
  return FormatMessage(out, "00620100%.4s%.4s%14s00000000100%.983s", van_user_code.constData(),
                       "VVAN", sent_at.data(), kBlanks983.data());
}

bool IsReceiveKind(const QString& kind_text) {
  return kind_text == QStringLiteral("수신") || kind_text == QStringLiteral("미수신") ||
         kind_text == QStringLiteral("기수신");
}

ReceiveGridRow ListEntryRow(QByteArrayView entry) {
  ReceiveGridRow row;
  // An empty view has no first byte to read. ListMessageRows always passes entries of full width,
  // so only other callers can reach the empty case.
  row[kRecvKindColumn] = entry.isEmpty() ? QString() : KindText(entry[0]);
  row[kRecvStatusColumn] = IsReceiveKind(row[kRecvKindColumn]) ? WaitingText() : RefusedText();
  row[kRecvSenderColumn] = Cell(entry, 1, 4);
  // The three-character business code maps to a direction, then to its name. The receive run maps
  // that name back with DirectionOfName and BusinessCodeOf.
  row[kRecvTradeColumn] =
      station::DirectionName(station::DirectionOfBusiness(FieldAt(entry, 5, 3)));
  row[kRecvDateColumn] = Cell(entry, 8, 8);
  row[kRecvTimeColumn] = Cell(entry, 16, 6);
  row[kRecvDoneTimeColumn] = Cell(entry, 22, 6);
  row[kRecvCountColumn] = Cell(entry, 28, 6);
  // The serial is three characters wide, the same width ImportReceivedFiles takes with left(3).
  row[kRecvSerialColumn] = Cell(entry, 34, 3);
  row[kRecvFetchedColumn] = Cell(entry, 37, 4);
  return row;
}

std::optional<QList<ReceiveGridRow>> ListMessageRows(QByteArrayView message) {
  const QByteArrayView text = TextBeforeZero(message);
  // The count must be exactly two digits. Spaces, a sign, or a text that ends inside the field
  // give no rows at all.
  const std::optional<int> count = DecimalField(text, 30, 2);
  if (!count) return std::nullopt;
  QList<ReceiveGridRow> rows;
  for (int i = 0; i < *count; ++i) {
    const qsizetype start = kListEntriesStart + kListEntryWidth * i;
    // For example, a count of 03 with a 146-character text keeps the entries at 64 and 105. The
    // third entry would end at 187, so the loop stops.
    if (start + kListEntryWidth > text.size()) break;
    rows << ListEntryRow(text.sliced(start, kListEntryWidth));
  }
  return rows;
}

}  // namespace vanlink::receive
