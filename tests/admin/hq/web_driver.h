#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <memory>
#include <optional>

namespace httplib {
class Client;
}

// Debian's chromium in headless mode, driven through chromedriver (the WebDriver protocol over
// loopback), for the head office's browser tests. Downloads land in `download_folder`.
class WebDriver {
 public:
  WebDriver();
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // Starts chromedriver and a browser session; false with error() when either fails.
  bool Start(const QString& download_folder);
  const QString& error() const { return error_; }

  bool Open(const QString& url);
  // Types into the element the CSS selector finds (an input) / clicks it.
  bool Type(const QString& selector, const QString& text);
  bool Click(const QString& selector);
  // Clicks what opens another page (a link, a form's button) and waits until the browser has left
  // the page it was on: the click's answer may come before the new page has begun to load.
  bool ClickToOpen(const QString& selector);
  QString Source();
  QString Title();
  QString Url();
  // The visible page as PNG bytes.
  QByteArray Screenshot();

 private:
  std::optional<QJsonObject> Call(const char* method, const QString& path,
                                  const QJsonObject& body = {});
  std::optional<QString> Element(const QString& selector);

  QProcess driver_;
  std::unique_ptr<httplib::Client> client_;
  QString session_;
  QString error_;
};
