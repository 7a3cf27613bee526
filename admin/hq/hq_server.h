#pragma once

#include "hq/head_office.h"

#include <QString>
#include <memory>

namespace httplib {
class Server;
}

// The HTTP side of kelmar-hq: a maintained server library (cpp-httplib, with TLS through
// OpenSSL) carries each request to HeadOffice and its answer back, nothing more.
namespace hq {

struct ListenOptions {
  QString host = QStringLiteral("127.0.0.1");
  int port = 8080;    // 0 picks a free port
  QString cert_file;  // both or neither: TLS
  QString key_file;
};

class HqServer {
 public:
  explicit HqServer(HeadOffice& office);
  ~HqServer();
  HqServer(const HqServer&) = delete;
  HqServer& operator=(const HqServer&) = delete;

  // Binds the address; false with the reason when the certificate, key or address is not usable.
  bool Bind(const ListenOptions& options, QString* error);
  int port() const { return port_; }
  // Serves until Stop (from another thread or a signal handler's thread).
  bool Run();
  void Stop();

 private:
  HeadOffice& office_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace hq
