/*
 * Drives a headless Chromium through a chromedriver child process, speaking the WebDriver protocol
 * as JSON over HTTP on a loopback port. Start must come first: it launches chromedriver, makes the
 * HTTP client and opens the browser session whose id every later request path carries. Every
 * request goes through Call, which records a readable message in error_ on any failure. The public
 * actions then either report success or return an empty value. The destructor closes the session
 * and stops the driver.
 */
#include "web_driver.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>

namespace {

// The key under which the element-find answer carries the element's id; Element reads only this
// field.
constexpr char kElementKey[] = "element-6066-11e4-a52e-4f735466cecf";
// How long ClickToOpen waits for the old page to go away before it gives up.
constexpr int kPageChangeMs = 30000;

// Lets the system choose a free loopback port by listening on port 0. The probe closes when it
// goes out of scope, so chromedriver can then bind the same number.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

WebDriver::WebDriver() = default;

WebDriver::~WebDriver() {
  // Deletes the browser session before killing the driver; no request is sent when Start never got
  // a session id.
  if (!session_.isEmpty()) Call("DELETE", u"/session/"_qs + session_);
  driver_.kill();
  driver_.waitForFinished(10000);
}

bool WebDriver::Start(const QString& download_folder) {
  const quint16 port = FreePort();
  // chromedriver listens on the chosen port; the client made below talks to that same port.
  driver_.start(u"/usr/bin/chromedriver"_qs, {u"--port=%1"_qs.arg(port)});
  if (!driver_.waitForStarted(10000)) {
    error_ = u"chromedriver does not start (Debian package chromium-driver): "_qs +
             driver_.errorString();
    return false;
  }
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  // Allows 60 seconds per answer, since session creation and page loads can be slow.
  client_->set_read_timeout(60, 0);
  // Polls /status for up to 100 × 100 ms, about 10 seconds, until chromedriver answers. If it
  // never answers, the session request below fails and sets error_.
  for (int i = 0; i < 100 && !client_->Get("/status"); ++i) QThread::msleep(100);
  const QJsonObject options{
      {u"binary"_qs, u"/usr/bin/chromium"_qs},
      {u"args"_qs,
       QJsonArray{u"--headless"_qs, u"--no-sandbox"_qs, u"--disable-gpu"_qs,
                  u"--disable-dev-shm-usage"_qs, u"--window-size=1280,900"_qs, u"--lang=ko"_qs}},
      {u"prefs"_qs, QJsonObject{{u"download.default_directory"_qs, download_folder},
                                {u"download.prompt_for_download"_qs, false}}}};
  // Call unwraps the answer for the "/session" path, so sessionId is read straight from the
  // returned object.
  const auto created =
      Call("POST", u"/session"_qs,
           {{u"capabilities"_qs,
             QJsonObject{{u"alwaysMatch"_qs, QJsonObject{{u"browserName"_qs, u"chrome"_qs},
                                                         {u"goog:chromeOptions"_qs, options}}}}}});
  if (!created) return false;
  session_ = created->value(u"sessionId"_qs).toString();
  if (session_.isEmpty()) {
    error_ = u"no session: "_qs + QString::fromUtf8(QJsonDocument(*created).toJson());
    return false;
  }
  return true;
}

// A method other than "GET" or "DELETE" is sent as a POST with the body as compact JSON; an empty
// body becomes "{}". Returns nullopt with error_ set when there is no client, no answer or a
// status other than 200. Otherwise it returns the answer's "value" wrapped as {"value": …}, except
// for "/session", whose value object is returned as it is.
std::optional<QJsonObject> WebDriver::Call(const char* method, const QString& path,
                                           const QJsonObject& body) {
  if (!client_) return std::nullopt;
  const std::string where = path.toStdString();
  const std::string payload = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
  httplib::Result result = std::string(method) == "GET" ? client_->Get(where.c_str())
                           : std::string(method) == "DELETE"
                               ? client_->Delete(where.c_str())
                               : client_->Post(where.c_str(), payload, "application/json");
  if (!result) {
    error_ = u"chromedriver did not answer %1"_qs.arg(path);
    return std::nullopt;
  }
  const QJsonObject answer =
      QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
  const QJsonValue value = answer.value(u"value"_qs);
  if (result->status != 200) {
    // The error keeps the first 500 characters of chromedriver's answer; ClickToOpen looks in this
    // text for the error name.
    error_ = u"%1 %2: %3"_qs.arg(QString::fromLatin1(method), path,
                                 QString::fromStdString(result->body).left(500));
    return std::nullopt;
  }
  if (path == u"/session") return value.toObject();
  return QJsonObject{{u"value"_qs, value}};
}

bool WebDriver::Open(const QString& url) {
  return Call("POST", u"/session/%1/url"_qs.arg(session_), {{u"url"_qs, url}}).has_value();
}

std::optional<QString> WebDriver::Element(const QString& selector) {
  const auto found = Call("POST", u"/session/%1/element"_qs.arg(session_),
                          {{u"using"_qs, u"css selector"_qs}, {u"value"_qs, selector}});
  if (!found) return std::nullopt;
  // When the answer lacks the element key, this yields an engaged optional holding an empty
  // string, not nullopt.
  return found->value(u"value"_qs).toObject().value(QLatin1String(kElementKey)).toString();
}

bool WebDriver::Type(const QString& selector, const QString& text) {
  const auto element = Element(selector);
  // The optional results convert to bool, so this fails when either the lookup or the typing
  // request fails.
  return element && Call("POST", u"/session/%1/element/%2/value"_qs.arg(session_, *element),
                         {{u"text"_qs, text}});
}

bool WebDriver::Click(const QString& selector) {
  const auto element = Element(selector);
  return element && Call("POST", u"/session/%1/element/%2/click"_qs.arg(session_, *element), {});
}

// Takes a reference to the current page's html root before clicking, then asks for that root's tag
// name every 50 ms. Success is the first failed request whose error names a stale element, which
// means the old page was replaced. Any other failure returns false with chromedriver's error. If
// the root still answers after kPageChangeMs, the wait ends in failure.
bool WebDriver::ClickToOpen(const QString& selector) {
  const auto page = Element(u"html"_qs);
  if (!page || !Click(selector)) return false;
  const QDeadlineTimer deadline(kPageChangeMs);
  while (!deadline.hasExpired()) {
    // The old page's root answers until the new page replaces it.
    if (!Call("GET", u"/session/%1/element/%2/name"_qs.arg(session_, *page)))
      return error_.contains(u"stale element"_qs);
    QThread::msleep(50);
  }
  error_ = u"the page stayed after a click on %1"_qs.arg(selector);
  return false;
}

// Source, Title and Url return an empty string on failure, with error_ set by Call.
QString WebDriver::Source() {
  const auto got = Call("GET", u"/session/%1/source"_qs.arg(session_));
  return got ? got->value(u"value"_qs).toString() : QString();
}

QString WebDriver::Title() {
  const auto got = Call("GET", u"/session/%1/title"_qs.arg(session_));
  return got ? got->value(u"value"_qs).toString() : QString();
}

QString WebDriver::Url() {
  const auto got = Call("GET", u"/session/%1/url"_qs.arg(session_));
  return got ? got->value(u"value"_qs).toString() : QString();
}

QByteArray WebDriver::Screenshot() {
  const auto got = Call("GET", u"/session/%1/screenshot"_qs.arg(session_));
  // chromedriver sends the screenshot as base64 text; the result is empty when the request fails.
  return got ? QByteArray::fromBase64(got->value(u"value"_qs).toString().toLatin1()) : QByteArray();
}
