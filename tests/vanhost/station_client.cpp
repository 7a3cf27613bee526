/*
 * Drives one station session against the host over a blocking loopback socket, using functions
 * loaded from the station's cipher library. keyFrame creates the session key that block and
 * receive later pass to the library, so it must run before either. keyReply, receive and
 * waitForClose all read into one shared buffer, so bytes gathered by one stay available to the
 * next. Incoming frames are a letter, a five-digit decimal length and that many bytes.
 */
#include "station_client.h"

#include <dlfcn.h>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace vanhost_test {

StationClient::StationClient(const QString& libraryPath) {
  // RTLD_NOW resolves every symbol at load, so a library with unmet dependencies fails here,
  // leaving every function pointer null and loaded() false.
  library_ = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) return;
  make_key_ = reinterpret_cast<KeyFn>(dlsym(library_, "GetRSASeedKey"));
  encrypt_ = reinterpret_cast<CryptFn>(dlsym(library_, "rs_Encrypt"));
  decrypt_ = reinterpret_cast<CryptFn>(dlsym(library_, "rs_Decrypt"));
  // loaded() checks only encrypt_, so clearing it here makes loaded() false unless all three
  // functions were found.
  if (!make_key_ || !decrypt_) encrypt_ = nullptr;
}

StationClient::~StationClient() {
  socket_.abort();
  if (library_) dlclose(library_);
}

bool StationClient::connectTo(quint16 port) {
  socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
  return socket_.waitForConnected(10000);
}

QByteArray StationClient::keyFrame() {
  // Clearing first leaves no byte of an earlier session in the key; make_key_ fills it and writes
  // the wrapped text, returning its length, and zero or less gives an empty frame.
  session_key_.fill(0);
  std::array<char, 512> wrapped{};
  const int n = make_key_(session_key_.data(), wrapped.data());
  if (n <= 0) return {};
  return "S00128" + QByteArray(wrapped.data(), n) + '\0';
}

void StationClient::write(const QByteArray& bytes, const QList<int>& pieces) {
  qsizetype pos = 0;
  for (const int size : pieces) {
    if (pos >= bytes.size()) break;
    socket_.write(bytes.mid(pos, size));
    socket_.waitForBytesWritten(10000);
    // Each piece gets its own wait and a 30 ms pause so the host can see it separately; 4096 bytes
    // with pieces {6, 100} go out as 6, 100, then the remaining 3990 in one write.
    QThread::msleep(30);
    pos += size;
  }
  if (pos < bytes.size()) socket_.write(bytes.mid(pos));
  socket_.waitForBytesWritten(10000);
}

QByteArray StationClient::block(const QByteArray& text) {
  std::array<unsigned char, 1024> message{};
  // Longer text is cut and shorter text zero-filled, so the library always encrypts exactly 1024
  // bytes.
  std::copy_n(text.constData(), qMin<qsizetype>(text.size(), 1024), message.begin());
  std::array<unsigned char, 1046> out{};
  if (encrypt_(session_key_.data(), message.data(), 1024, out.data()) <= 0) return {};
  // Six header bytes plus 1040 cipher bytes make 1046, which the next line zero-pads to a
  // 4096-byte block.
  QByteArray frame = "D01040" + QByteArray(reinterpret_cast<const char*>(out.data()), 1040);
  return frame + QByteArray(4096 - frame.size(), '\0');
}

QByteArray StationClient::keyReply(int timeoutMs) {
  // Waits only when nothing is left over; everything gathered is returned and the buffer emptied.
  if (buffer_.isEmpty() && !socket_.waitForReadyRead(timeoutMs)) return {};
  buffer_ += socket_.readAll();
  return std::exchange(buffer_, {});
}

std::optional<QByteArray> StationClient::receive(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  auto complete = [this] {
    // For a "D01040" header the frame is complete at 1046 bytes; digits that do not parse count as
    // length 0.
    return buffer_.size() >= 6 && buffer_.size() >= 6 + buffer_.mid(1, 5).toInt();
  };
  while (!complete()) {
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0 || !socket_.waitForReadyRead(static_cast<int>(left))) return std::nullopt;
    buffer_ += socket_.readAll();
  }
  const int length = buffer_.mid(1, 5).toInt();
  std::array<unsigned char, 1046> payload{};
  std::copy_n(buffer_.constData() + 6, qMin(length, 1046), payload.begin());
  // Removing just this frame keeps the bytes of a following one for the next call.
  buffer_.remove(0, 6 + length);
  std::array<unsigned char, 1046> plain{};
  decrypt_failed_ = decrypt_(session_key_.data(), payload.data(), 1046, plain.data()) <= 0;
  if (decrypt_failed_) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(plain.data()));
}

bool StationClient::waitForClose(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (socket_.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
    // Bytes that arrive meanwhile are kept for later reads.
    if (socket_.waitForReadyRead(100)) buffer_ += socket_.readAll();
  }
  return socket_.state() != QAbstractSocket::ConnectedState;
}

}  // namespace vanhost_test
