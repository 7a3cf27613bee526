// kelmar-hq's HTTP side over loopback: what the server library refuses on its own gets the same
// clear page as every other refusal, and TLS carries the session cookie as Secure.
#include "hq/hq_server.h"
#include "fake_chain.h"
#include "hq/hq_users.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <thread>

namespace {

// Starts HqServer on a loopback port in a background thread over a FakeChain, and checks its
// answers with the cpp-httplib client: an oversized URL and form, HEAD, sign-in and the session
// cookie, then TLS. Serving owns everything one server needs. Its destructor stops the server
// before joining the thread, so that Run returns.
const QString kPassword = u"correct horse 7"_qs;

struct Serving {
  QTemporaryDir dir;
  FakeChain chain;
  station::SystemClock clock;
  std::unique_ptr<hq::HeadOffice> office;
  std::unique_ptr<hq::HqServer> server;
  std::thread thread;

  // Writes a one-user file, turns on Secure cookies only when a certificate is given, and forces
  // port 0 so Bind picks a free port, which server->port() reports. If the user file or Bind
  // fails, it returns false with error set and starts no thread.
  bool Start(hq::ListenOptions listen, QString* error) {
    if (!hq::SetUserPassword(dir.filePath(u"users"_qs), u"kim"_qs, kPassword, error)) return false;
    hq::HeadOfficeOptions options;
    options.users_file = dir.filePath(u"users"_qs);
    options.secure_cookies = !listen.cert_file.isEmpty();
    office = std::make_unique<hq::HeadOffice>(chain, clock, options);
    server = std::make_unique<hq::HqServer>(*office);
    listen.port = 0;
    if (!server->Bind(listen, error)) return false;
    thread = std::thread([this] { server->Run(); });
    return true;
  }
  // Without a server there is nothing to stop; a Start that failed at Bind leaves server set but
  // no thread running, hence the joinable check.
  ~Serving() {
    if (!server) return;
    server->Stop();
    if (thread.joinable()) thread.join();
  }
};

TEST(HqServer, RefusalsOfTheServerLibraryGetAPageToo) {
  Serving s;
  QString error;
  ASSERT_TRUE(s.Start({}, &error)) << error.toStdString();
  httplib::Client client("127.0.0.1", s.server->port());

  // A 9000-character query must still get 414 with the server's own message page.
  const auto too_long = client.Get(("/chain?date=" + std::string(9000, '1')).c_str());
  ASSERT_TRUE(too_long);
  EXPECT_EQ(too_long->status, 414);
  EXPECT_NE(too_long->body.find("주소가 너무 깁니다."), std::string::npos) << too_long->body;

  // A form body of over 5000 bytes gets 413 and its message page.
  const auto big_form = client.Post("/login", "user=kim&password=" + std::string(5000, 'x'),
                                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(big_form);
  EXPECT_EQ(big_form->status, 413);
  EXPECT_NE(big_form->body.find("보낸 내용이 너무 깁니다."), std::string::npos);

  // HEAD on the sign-in page answers 200 with an empty body.
  const auto head = client.Head("/login");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());

  const auto wrong =
      client.Post("/login", "user=kim&password=nope-nope", "application/x-www-form-urlencoded");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  // The + signs in the form encode spaces, which matches kPassword; success redirects with 303
  // and, without TLS, sets a cookie without Secure.
  const auto right = client.Post("/login", "user=kim&password=correct+horse+7",
                                 "application/x-www-form-urlencoded");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 303);
  const std::string cookie = right->get_header_value("Set-Cookie");
  EXPECT_EQ(cookie.find("Secure"), std::string::npos);
  // Only the name=value part before the first ; is sent back.
  const auto page = client.Get("/doubt", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST(HqServer, ServesOnlyTlsWhenGivenACertificate) {
  QTemporaryDir keys;
  const QString cert = keys.filePath(u"hq.crt"_qs), key = keys.filePath(u"hq.key"_qs);
  QProcess openssl;
  // Makes a throwaway self-signed certificate and an unencrypted key, valid for two days.
  openssl.start(u"openssl"_qs,
                {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-subj"_qs,
                 u"/CN=localhost"_qs, u"-days"_qs, u"2"_qs, u"-keyout"_qs, key, u"-out"_qs, cert});
  ASSERT_TRUE(openssl.waitForFinished(60000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

  {
    Serving half;
    QString error;
    hq::ListenOptions listen;
    listen.cert_file = cert;
    EXPECT_FALSE(half.Start(listen, &error));
    EXPECT_TRUE(error.contains(u"--cert와 --key는 함께"_qs)) << error.toStdString();
    // Giving the certificate file as the key makes loading fail, so Start reports that the
    // certificate or key cannot be read.
    listen.key_file = cert;  // not a key
    EXPECT_FALSE(half.Start(listen, &error));
    EXPECT_TRUE(error.contains(u"인증서나 키를 읽을 수 없습니다"_qs)) << error.toStdString();
  }

  Serving s;
  QString error;
  hq::ListenOptions listen;
  listen.cert_file = cert;
  listen.key_file = key;
  ASSERT_TRUE(s.Start(listen, &error)) << error.toStdString();
  httplib::SSLClient tls("127.0.0.1", s.server->port());
  // Verification is off because the certificate is self-signed.
  tls.enable_server_certificate_verification(false);
  const auto right =
      tls.Post("/login", "user=kim&password=correct+horse+7", "application/x-www-form-urlencoded");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 303);
  EXPECT_NE(right->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

  httplib::Client plain("127.0.0.1", s.server->port());
  plain.set_read_timeout(5, 0);
  // A plain HTTP request to the TLS port must not get a 200: either no response within 5 seconds,
  // or some other status.
  const auto refused = plain.Get("/login");
  EXPECT_TRUE(!refused || refused->status != 200);
}

}  // namespace
