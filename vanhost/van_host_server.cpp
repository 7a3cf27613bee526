#include "van_host_server.h"

namespace vanhost {

VanHostServer::VanHostServer(HostOptions options, std::unique_ptr<vanhost_cipher::HostKey> key,
                             QObject* parent)
    : QObject(parent), options_(std::move(options)), key_(std::move(key)) {
  connect(&server_, &QTcpServer::newConnection, this, &VanHostServer::acceptPending);
}

bool VanHostServer::start(QString* error) {
  if (!transcript_.open(options_.transcript_file, error)) return false;
  // A chain's stations connect in the same minute; the system's default backlog would refuse
  // some of them before they are accepted.
  server_.setListenBacklogSize(1024);
  if (!server_.listen(options_.address, options_.port)) {
    *error = server_.errorString();
    return false;
  }
  return true;
}

void VanHostServer::acceptPending() {
  while (server_.hasPendingConnections()) {
    auto* connection =
        new HostConnection(server_.nextPendingConnection(), *key_, options_, transcript_, this);
    ++open_;
    connect(connection, &HostConnection::finished, this, [this, connection] {
      --open_;
      connection->deleteLater();
    });
  }
}

}  // namespace vanhost
