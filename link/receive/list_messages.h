#pragma once

#include "session/link_buffers.h"
#include "session/link_ui.h"
#include "session/message_header.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The list inquiry: the request, the list message the VAN host answers with, and the
// acknowledgement of that list.
namespace vanlink::receive {

inline constexpr qsizetype kListEntriesStart = 64;
inline constexpr qsizetype kListEntryWidth = 41;

// 0600/100, 81 characters with a four-character station code. Returns the text length.
std::size_t FormatListInquiry(MessageBuffer& out, const QByteArray& van_user_code,
                              const DateTimeText& sent_at, const char* list_from_date,
                              const char* list_to_date, const char* list_kind);

// 0620/100, the acknowledgement of a list message.
std::size_t FormatListAcknowledgement(MessageBuffer& out, const QByteArray& van_user_code,
                                      const DateTimeText& sent_at);

using ReceiveGridRow = std::array<QString, kRecvGridColumns>;

// What the receive grid shows for one list entry: status, kind text, sender code, business text,
// send date, send time, completion time, record count, serial number, times fetched.
ReceiveGridRow ListEntryRow(QByteArrayView entry);

// The entries of a list message as grid rows. Entries are taken only from within the message
// text: when the count at positions 30-31 reaches past the text, the entries that lie wholly
// inside it are kept. No value when the count is not a number.
std::optional<QList<ReceiveGridRow>> ListMessageRows(QByteArrayView message);

// Column 0 follows column 1: a row is waiting to be fetched only when it lists a received file.
bool IsReceiveKind(const QString& kind_text);

}  // namespace vanlink::receive
