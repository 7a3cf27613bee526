#include "van_host_server.h"

namespace vanhost {

VanHostServer::VanHostServer(HostOptions options, std::unique_ptr<vanhost_cipher::HostKey> key,
                             QObject* parent)
    : QObject(parent), options_(std::move(options)), key_(std::move(key)) {
  connect(&server_, &QTcpServer::newConnection, this, &VanHostServer::serveNext);
}

bool VanHostServer::start(QString* error) {
  if (!transcript_.open(options_.transcriptFile, error)) return false;
  if (!server_.listen(options_.address, options_.port)) {
    *error = server_.errorString();
    return false;
  }
  return true;
}

void VanHostServer::serveNext() {
  if (current_ || !server_.hasPendingConnections()) return;
  current_ =
      new HostConnection(server_.nextPendingConnection(), *key_, options_, transcript_, this);
  connect(current_, &HostConnection::finished, this, [this] {
    current_->deleteLater();
    current_ = nullptr;
    serveNext();
  });
}

}  // namespace vanhost
