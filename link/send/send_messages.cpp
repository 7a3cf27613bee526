/*
 * Writes the send flow's fixed-layout text messages into a caller's message buffer. Each builder
 * constructs a MessageWriter on that buffer, which zero-fills it, then appends pieces in layout
 * order and returns the written length. head() writes the header that the request and data blocks
 * share, while the two end messages write their own header. Each piece is clipped so the buffer's
 * last byte stays zero.
 */
#include "send/send_messages.h"

#include <algorithm>
#include <cstdio>

namespace vanlink {
namespace {

// Appends to a zero-filled buffer and never writes past its end (the last byte stays zero).
class MessageWriter {
 public:
  explicit MessageWriter(MessageBuffer& out) : out_(out) { out_.fill('\0'); }

  MessageWriter& text(QByteArrayView bytes) {
    // One byte is kept for the final zero, and text that does not fit is silently cut. With a
    // 100-byte buffer and 99 bytes written, room is 0.
    const qsizetype room = qsizetype(out_.size()) - 1 - length_;
    const qsizetype n = std::min(bytes.size(), room);
    std::copy_n(bytes.data(), n, out_.data() + length_);
    length_ += n;
    return *this;
  }
  MessageWriter& cut(QByteArrayView bytes, qsizetype width) {  // "%.4s"
    return text(bytes.first(std::min(bytes.size(), width)));
  }
  // A value longer than width is not cut: a 16-byte value at width 14 gets no spaces and all 16
  // bytes.
  MessageWriter& rightAligned(QByteArrayView bytes, qsizetype width) {  // "%14s"
    spaces(width - bytes.size());
    return text(bytes);
  }
  // "%0*d" pads to width, so value 5 at width 7 gives "0000005"; a wider value keeps all its
  // digits.
  MessageWriter& zeroFilled(int value, int width) {  // "%02d", "%07d", "%06d"
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%0*d", width, value);
    return text(QByteArrayView(digits, n));
  }
  MessageWriter& spaces(qsizetype count) {
    while (count-- > 0) text(" ");
    return *this;
  }
  int length() const { return int(length_); }

 private:
  MessageBuffer& out_;
  qsizetype length_ = 0;
};

// Writes the kind code byte, the type and work code, both codes clipped to four bytes, and the
// time right-aligned in 14.
MessageWriter& head(MessageWriter& w, const SendHeaderFields& h, QByteArrayView type_and_work) {
  return w.text(QByteArrayView(&h.kind_code, 1))
      .text(type_and_work)
      .cut(h.van_user_code, 4)
      .cut(h.bank_code, 4)
      .rightAligned(h.sent_at, 14);
}

}  // namespace

int BuildSendRequest(MessageBuffer& out, const SendHeaderFields& header) {
  MessageWriter w(out);
  // Request: record count "00", block number 1 as "0000001", then spaces.
  head(w, header, "0700100").text("00").zeroFilled(1, 7).text("00S").spaces(22).spaces(960);
  return w.length();
}

int BuildDataBlock(MessageBuffer& out, const SendHeaderFields& header, int records, int block_no,
                   const std::array<char, kBlockDataLength>& data) {
  MessageWriter w(out);
  head(w, header, "0710100").zeroFilled(records, 2).zeroFilled(block_no, 7).text("00S080");
  w.spaces(19);
  // The caller's block is copied so its NUL padding can become spaces without changing the
  // original.
  std::array<char, kBlockDataLength> area = data;
  std::replace(area.begin(), area.end(), '\0', ' ');
  w.text(QByteArrayView(area.data(), area.size()));
  return w.length();
}

int BuildIndividualEnd(MessageBuffer& out, QByteArrayView van_user_code, QByteArrayView sent_at,
                       int block_no, int record_count) {
  MessageWriter w(out);
  w.text("00800800").cut(van_user_code, 4).text("VVAN").rightAligned(sent_at, 14).text("00");
  w.zeroFilled(block_no, 7).text("00S").spaces(22).zeroFilled(record_count, 6);
  return w.length();
}

int BuildTotalEnd(MessageBuffer& out, QByteArrayView van_user_code, QByteArrayView sent_at,
                  int block_no) {
  MessageWriter w(out);
  w.text("00800900").cut(van_user_code, 4).text("VVAN").rightAligned(sent_at, 14).text("00");
  w.zeroFilled(block_no, 7).text("00").spaces(23).spaces(960);
  return w.length();
}

}  // namespace vanlink
