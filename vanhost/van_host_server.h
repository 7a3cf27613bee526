#pragma once

#include <QObject>
#include <QTcpServer>
#include <memory>

#include "host_connection.h"
#include "host_options.h"
#include "transcript.h"

// Listens for stations and serves every connection at once: each has its own conversation and
// cipher state, and works only when its own bytes arrive, so a slow or silent station holds up
// no other.
namespace vanhost {

class VanHostServer : public QObject {
  Q_OBJECT
 public:
  VanHostServer(HostOptions options, std::unique_ptr<vanhost_cipher::HostKey> key,
                QObject* parent = nullptr);

  // Opens the transcript and starts listening; false with a reason otherwise.
  bool start(QString* error);
  quint16 port() const { return server_.serverPort(); }
  QHostAddress address() const { return server_.serverAddress(); }
  int openConnections() const { return open_; }

 private:
  void acceptPending();

  HostOptions options_;
  std::unique_ptr<vanhost_cipher::HostKey> key_;
  Transcript transcript_;
  QTcpServer server_;
  int open_ = 0;
};

}  // namespace vanhost
