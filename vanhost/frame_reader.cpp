#include "frame_reader.h"

namespace vanhost {
namespace {

constexpr QByteArrayView kKeyPrefix = "S00128";
constexpr QByteArrayView kBlockPrefix = "D01040";

StationFrameReader::Result Unreadable(QByteArray reason) {
  return {StationFrameReader::Status::Unreadable, {}, std::move(reason)};
}

// True while the bytes gathered so far can still be the start of the prefix.
bool MatchesPrefix(const QByteArray& buffer, QByteArrayView prefix) {
  const qsizetype n = qMin(buffer.size(), prefix.size());
  return QByteArrayView(buffer).first(n) == prefix.first(n);
}

}  // namespace

StationFrameReader::Result StationFrameReader::takeKeyFrame() {
  if (!MatchesPrefix(buffer_, kKeyPrefix)) return Unreadable("key frame does not start S00128");
  const qsizetype zero = buffer_.indexOf('\0', kKeyPrefix.size());
  if (zero < 0) {
    if (buffer_.size() > kKeyPrefix.size() + kMaxKeyText)
      return Unreadable("key text without its zero byte");
    return {};
  }
  QByteArray keyText = buffer_.mid(kKeyPrefix.size(), zero - kKeyPrefix.size());
  buffer_.remove(0, zero + 1);
  if (keyText.isEmpty()) return Unreadable("empty key text");
  return {Status::Complete, std::move(keyText), {}};
}

StationFrameReader::Result StationFrameReader::takeBlock() {
  if (!MatchesPrefix(buffer_, kBlockPrefix))
    return Unreadable("block does not start D01040: " + buffer_.left(6).toHex());
  if (buffer_.size() < kBlockSize) return {};
  QByteArray payload = buffer_.mid(kBlockPrefix.size(), kPayloadSize);
  buffer_.remove(0, kBlockSize);
  return {Status::Complete, std::move(payload), {}};
}

}  // namespace vanhost
