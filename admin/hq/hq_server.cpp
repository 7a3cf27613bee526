#include "hq/hq_server.h"

#include "hq/html_page.h"

#include <httplib.h>

namespace hq {
namespace {

constexpr size_t kLongestBody = 4096;
// A browser keeps up to six connections open to a site, each holding a thread while it idles:
// enough threads that a few browsers never wait, each with its own database connection, and
// idle connections let go soon.
constexpr int kThreads = 16;
constexpr time_t kKeepAliveSeconds = 2;

void Answer(const Response& response, httplib::Response& res) {
  res.status = response.status;
  for (const auto& [name, value] : response.headers)
    res.set_header(name.toStdString(), value.toStdString());
  res.set_content(response.body.toStdString(), response.content_type.toStdString());
}

// What the library itself refuses (a malformed request line, an address or body too long)
// gets a page like every other refusal.
QString LibraryRefusal(int status) {
  switch (status) {
    case 413:
      return QStringLiteral("보낸 내용이 너무 깁니다.");
    case 414:
      return QStringLiteral("주소가 너무 깁니다.");
    case 404:
      return QStringLiteral("없는 페이지입니다.");
    default:
      return QStringLiteral("요청을 읽을 수 없습니다.");
  }
}

}  // namespace

HqServer::HqServer(HeadOffice& office) : office_(office) {}
HqServer::~HqServer() = default;

bool HqServer::Bind(const ListenOptions& options, QString* error) {
  if (options.cert_file.isEmpty() != options.key_file.isEmpty()) {
    *error = QStringLiteral("--cert와 --key는 함께 주어야 합니다.");
    return false;
  }
  if (!options.cert_file.isEmpty()) {
    auto tls = std::make_unique<httplib::SSLServer>(options.cert_file.toLocal8Bit().constData(),
                                                    options.key_file.toLocal8Bit().constData());
    if (!tls->is_valid()) {
      *error = QStringLiteral("인증서나 키를 읽을 수 없습니다: %1, %2")
                   .arg(options.cert_file, options.key_file);
      return false;
    }
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  server_->set_payload_max_length(kLongestBody);
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    Request request;
    request.method = QByteArray::fromStdString(req.method);
    request.path = QString::fromStdString(req.path);
    for (const auto& [key, value] : req.params)
      request.params.append({QString::fromStdString(key), QString::fromStdString(value)});
    request.cookie_header = QString::fromStdString(req.get_header_value("Cookie"));
    request.address = QString::fromStdString(req.remote_addr);
    Answer(office_.Handle(request), res);
  };
  // Every path and method goes to HeadOffice, which answers unknown ones itself.
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  server_->Put(".*", handle);
  server_->Patch(".*", handle);
  server_->Delete(".*", handle);
  server_->Options(".*", handle);
  const httplib::Server::HandlerWithResponse library_refusal = [](const httplib::Request&,
                                                                  httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(
        ProblemPageHtml(QStringLiteral("잘못된 요청입니다"), LibraryRefusal(res.status), false)
            .toStdString(),
        "text/html; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  };
  server_->set_error_handler(library_refusal);
  const std::string host = options.host.toStdString();
  if (options.port == 0) {
    port_ = server_->bind_to_any_port(host);
  } else if (server_->bind_to_port(host, options.port)) {
    port_ = options.port;
  }
  if (port_ <= 0) {
    *error = QStringLiteral("%1:%2 에서 기다릴 수 없습니다.").arg(options.host).arg(options.port);
    return false;
  }
  return true;
}

bool HqServer::Run() { return server_ && server_->listen_after_bind(); }

void HqServer::Stop() {
  if (server_) server_->stop();
}

}  // namespace hq
