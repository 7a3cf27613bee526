#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "frame_reader.h"
#include "host_conversation.h"
#include "host_options.h"
#include "van_host_cipher.h"

// One station connection: gathers its frames, opens and seals them with the session key, hands
// each message to the conversation and sends the replies, with the fault options applied.
namespace vanhost {

class HostConnection : public QObject {
  Q_OBJECT
 public:
  HostConnection(QTcpSocket* socket, const vanhost_cipher::HostKey& key, const HostOptions& options,
                 Transcript& transcript, QObject* parent = nullptr);
  ~HostConnection() override;

 Q_SIGNALS:
  void finished();

 private:
  void readBytes();
  void takeKeyFrame();
  void takeBlocks();
  void handleMessage(const QByteArray& text);
  QByteArray frameFor(const QByteArray& text, bool corrupt);
  void queueSend(const QByteArray& bytes);
  void writeNextPiece();
  void closeUnreadable(const QByteArray& reason);
  void closeNow(const QByteArray& reason);
  void socketGone();
  void closeIdle();

  QTcpSocket* socket_;
  const vanhost_cipher::HostKey& key_;
  const HostOptions& options_;
  Transcript& transcript_;
  HostConversation conversation_;
  StationFrameReader reader_;
  std::unique_ptr<vanhost_cipher::HostChannel> channel_;
  bool key_refused_ = false;
  bool closing_ = false;
  QByteArray close_reason_;
  bool ended_ = false;
  int requests_ = 0;
  QList<QByteArray> pieces_;  // waiting to be written, one write each, a pause between
  bool writing_ = false;
  QTimer idle_;  // restarted by every byte from the station
};

}  // namespace vanhost
