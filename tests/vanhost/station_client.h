#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <array>
#include <optional>

// A test station: the station's cipher library (loaded from a test station folder) over a
// blocking QTcpSocket, framing as the link program does.
namespace vanhost_test {

class StationClient {
 public:
  explicit StationClient(const QString& libraryPath);
  ~StationClient();
  StationClient(const StationClient&) = delete;
  StationClient& operator=(const StationClient&) = delete;

  bool loaded() const { return encrypt_ != nullptr; }
  bool connectTo(quint16 port);

  // A fresh session key and its key frame, "S00128" + key text + zero byte.
  QByteArray keyFrame();
  // Writes the bytes in pieces of these sizes (the rest in one), a pause between pieces.
  void write(const QByteArray& bytes, const QList<int>& pieces = {});
  // One 4096-byte block carrying the encrypted text.
  QByteArray block(const QByteArray& text);
  void send(const QByteArray& text) { write(block(text)); }

  // The first bytes that arrive after the key frame.
  QByteArray keyReply(int timeoutMs = 10000);
  // Gathers one D-frame and decrypts it; nullopt when none arrives in time or the connection
  // ends. A frame that does not decrypt gives an empty text and sets lastDecryptFailed.
  std::optional<QByteArray> receive(int timeoutMs = 10000);
  bool lastDecryptFailed() const { return decrypt_failed_; }
  // True when the host has closed the connection within the time.
  bool waitForClose(int timeoutMs = 10000);
  void close() { socket_.disconnectFromHost(); }

 private:
  using KeyFn = int (*)(unsigned char*, char*);
  using CryptFn = int (*)(unsigned char*, const unsigned char*, int, unsigned char*);

  void* library_ = nullptr;
  KeyFn make_key_ = nullptr;
  CryptFn encrypt_ = nullptr;
  CryptFn decrypt_ = nullptr;
  std::array<unsigned char, 50> session_key_{};
  QTcpSocket socket_;
  QByteArray buffer_;
  bool decrypt_failed_ = false;
};

}  // namespace vanhost_test
