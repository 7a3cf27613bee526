#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Gathers the station's frames from the bytes of a connection, however the reads cut them:
// first the key frame "S00128" + key text + one zero byte, then blocks of 4096 bytes, each
// "D01040" + 1040 payload bytes + zero bytes.
namespace vanhost {

inline constexpr qsizetype kBlockSize = 4096;
inline constexpr qsizetype kPayloadSize = 1040;
inline constexpr qsizetype kMaxKeyText = 1024;

class StationFrameReader {
 public:
  enum class Status { NeedMore, Complete, Unreadable };
  struct Result {
    Status status = Status::NeedMore;
    QByteArray bytes;   // key text or payload when complete
    QByteArray reason;  // what was wrong when unreadable
  };

  void append(QByteArrayView bytes) { buffer_.append(bytes); }
  Result takeKeyFrame();
  Result takeBlock();
  qsizetype pendingSize() const { return buffer_.size(); }
  QByteArray pending() const { return buffer_; }

 private:
  QByteArray buffer_;
};

}  // namespace vanhost
