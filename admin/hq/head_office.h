#pragma once

#include "clock.h"
#include "hq/chain_reader.h"
#include "hq/sign_ins.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// The head office's web application as plain functions of a request: sign-in, the pages, the
// exports and every refusal. The HTTP server only carries requests here and answers back.
namespace hq {

struct Request {
  QByteArray method;  // GET, HEAD, POST, ...
  QString path;
  QList<std::pair<QString, QString>> params;  // the query's and a posted form's, decoded
  QString cookie_header;
  QString address;  // the client's, for throttling sign-ins and the log
};

struct Response {
  int status = 200;
  QByteArray content_type;
  QByteArray body;
  QList<std::pair<QByteArray, QByteArray>> headers;
};

struct HeadOfficeOptions {
  QString users_file;
  bool secure_cookies = false;  // served over TLS
  // One line per request and per fault; never a password, a cookie or a statement.
  std::function<void(const QString&)> log;
};

class HeadOffice {
 public:
  HeadOffice(ChainReader& reader, const station::Clock& clock, HeadOfficeOptions options);
  Response Handle(const Request& request);

 private:
  Response Route(const Request& request, const QString& user);
  Response SignIn(const Request& request);
  Response ChainPage(const Request& request, const QString& user);
  Response StationPage(const Request& request, const QString& user);
  Response FilePage(const Request& request, const QString& user);
  Response DoubtPage(const Request& request, const QString& user);
  Response RefusedPage(const Request& request, const QString& user);
  Response DatabaseFault(const QString& why);

  ChainReader& reader_;
  const station::Clock& clock_;
  HeadOfficeOptions options_;
  SignIns sign_ins_;
};

}  // namespace hq
