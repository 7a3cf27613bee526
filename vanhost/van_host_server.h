#pragma once

#include <QObject>
#include <QTcpServer>
#include <memory>

#include "host_connection.h"
#include "host_options.h"
#include "transcript.h"

// Listens for stations and serves one connection at a time; the next waits until the current
// one has ended.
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

 private:
  void serveNext();

  HostOptions options_;
  std::unique_ptr<vanhost_cipher::HostKey> key_;
  Transcript transcript_;
  QTcpServer server_;
  HostConnection* current_ = nullptr;
};

}  // namespace vanhost
