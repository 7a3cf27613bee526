// The head office's pages as plain functions of a request: sign-in, sessions, throttling, every
// refusal of a bad request, the exports, and what the log may hold.
#include "hq/head_office.h"
#include "cp949.h"
#include "fake_chain.h"
#include "hq/hq_users.h"
#include "hq/request_values.h"
#include "table_export.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// kim's password, written to the users file by every Office.
const QString kPassword = u"correct horse 7"_qs;
// The clock starts at 09:00 on this day, and it is the date the chain page shows when no date is
// given.
const QDate kToday(2026, 12, 17);

// One HeadOffice built over a FakeChain, a ManualClock and a users file in a temporary folder. log
// collects every line the office logs.
struct Office {
  QTemporaryDir dir;
  FakeChain chain;
  station::ManualClock clock{QDateTime(kToday, QTime(9, 0))};
  QStringList log;
  std::unique_ptr<hq::HeadOffice> office;

  explicit Office(bool secure = false) {
    QString error;
    EXPECT_TRUE(hq::SetUserPassword(dir.filePath(u"users"_qs), u"kim"_qs, kPassword, &error))
        << error.toStdString();
    // c001 has a send run and a receive run today. c002 has no run records, so the chain page
    // marks it.
    hq::StationDay ran{u"c001"_qs, 1, 0, 2, 1, 3, 45000, {}, {}};
    ran.last_send = hq::RunRecord{QDateTime(kToday, QTime(8, 30)), true, u"done"_qs};
    ran.last_receive = hq::RunRecord{QDateTime(kToday, QTime(7, 30)), true, u"no_answer"_qs};
    hq::StationDay idle{u"c002"_qs, 5, 1, 0, 0, 0, 0, {}, {}};
    chain.days = {ran, idle};
    // One c002 deposit file, in doubt since 18:31 the day before, which is what /doubt lists.
    chain.files = {hq::StationFile{u"c002"_qs,
                                   {u"20261216"_qs, u"1234567"_qs, u"11"_qs},
                                   station::Direction::Deposit,
                                   transfer::TransferState::InDoubt,
                                   3,
                                   3000,
                                   0,
                                   0,
                                   0,
                                   0,
                                   QDateTime(kToday.addDays(-1), QTime(18, 31))}};
    hq::HeadOfficeOptions options;
    options.users_file = dir.filePath(u"users"_qs);
    options.secure_cookies = secure;
    options.log = [this](const QString& line) { log << line; };
    office = std::make_unique<hq::HeadOffice>(chain, clock, options);
  }

  hq::Response Send(const QByteArray& method, const QString& path, hq::Params params = {},
                    const QString& cookie = {}) {
    return office->Handle({method, path, std::move(params), cookie, u"127.0.0.1"_qs});
  }
  hq::Response SignIn(const QString& user, const QString& password,
                      const QString& address = u"127.0.0.1"_qs) {
    return office->Handle(
        {"POST", u"/login"_qs, {{u"user"_qs, user}, {u"password"_qs, password}}, {}, address});
  }
  // The cookie of a fresh session of "kim".
  QString Session() {
    // Takes the Set-Cookie value up to its first ';', which is the name=value pair a browser would
    // send back.
    const hq::Response r = SignIn(u"kim"_qs, kPassword);
    EXPECT_EQ(r.status, 303);
    for (const auto& [name, value] : r.headers)
      if (name == "Set-Cookie") return QString::fromLatin1(value.split(';').first());
    return {};
  }
};

// Returns the first header with that name, or an empty array when there is none.
QByteArray Header(const hq::Response& r, const QByteArray& name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return {};
}

QString Body(const hq::Response& r) { return QString::fromUtf8(r.body); }

// Without a session, every path redirects to the login page, even an unknown one or a CSV export,
// so nothing reveals which pages exist.
TEST(HeadOffice, EveryPageWantsASessionAndTheLoginPageAsksForOne) {
  Office o;
  for (const QString& path :
       {u"/chain"_qs, u"/station"_qs, u"/doubt"_qs, u"/file"_qs, u"/nowhere"_qs, u"/"_qs}) {
    const hq::Response r = o.Send("GET", path, {{u"format"_qs, u"csv"_qs}});
    EXPECT_EQ(r.status, 303) << path.toStdString();
    EXPECT_EQ(Header(r, "Location"), "/login");
  }
  // A cookie the office never issued counts as no session.
  EXPECT_EQ(o.Send("GET", u"/chain"_qs, {}, u"kelmarhq=forged"_qs).status, 303);
  // Signing out without a session answers 401 instead of redirecting.
  EXPECT_EQ(o.Send("POST", u"/logout"_qs).status, 401);
  const hq::Response login = o.Send("GET", u"/login"_qs);
  EXPECT_EQ(login.status, 200);
  EXPECT_TRUE(Body(login).contains(u"type=\"password\""_qs));
  EXPECT_EQ(Header(login, "Cache-Control"), "no-store");
  EXPECT_TRUE(Header(login, "Content-Security-Policy").contains("default-src 'none'"));
}

TEST(HeadOffice, SignInSetsAnHttpOnlyCookieAndSignOutEndsIt) {
  Office o;
  const hq::Response wrong = o.SignIn(u"kim"_qs, u"wrong password"_qs);
  EXPECT_EQ(wrong.status, 401);
  EXPECT_TRUE(Body(wrong).contains(u"사용자나 비밀번호가 맞지 않습니다."_qs));
  EXPECT_TRUE(Header(wrong, "Set-Cookie").isEmpty());
  // An unknown user gets the same 401 as a wrong password.
  EXPECT_EQ(o.SignIn(u"lee"_qs, kPassword).status, 401);

  const hq::Response right = o.SignIn(u"kim"_qs, kPassword);
  EXPECT_EQ(right.status, 303);
  EXPECT_EQ(Header(right, "Location"), "/chain");
  const QByteArray cookie = Header(right, "Set-Cookie");
  EXPECT_TRUE(cookie.contains("; HttpOnly")) << cookie.constData();
  EXPECT_TRUE(cookie.contains("; SameSite=Strict"));
  // Secure is left off when secure_cookies is false.
  EXPECT_FALSE(cookie.contains("Secure"));
  const QString session = QString::fromLatin1(cookie.split(';').first());
  EXPECT_EQ(o.Send("GET", u"/chain"_qs, {}, session).status, 200);

  // Signing out only works by POST; a GET is refused with 405.
  EXPECT_EQ(o.Send("GET", u"/logout"_qs, {}, session).status, 405);
  const hq::Response out = o.Send("POST", u"/logout"_qs, {}, session);
  EXPECT_EQ(out.status, 303);
  EXPECT_TRUE(Header(out, "Set-Cookie").contains("Max-Age=0"));
  // The ended session's cookie no longer opens a page.
  EXPECT_EQ(o.Send("GET", u"/chain"_qs, {}, session).status, 303);

  Office tls(true);
  EXPECT_TRUE(Header(tls.SignIn(u"kim"_qs, kPassword), "Set-Cookie").contains("; Secure"));
}

TEST(HeadOffice, NothingLoggedHoldsAPasswordOrTheSessionToken) {
  Office o;
  o.SignIn(u"kim"_qs, u"wrong-Secret-99"_qs);
  // A password typed into the name field must not be logged, even as the name.
  o.SignIn(u"wrong-Secret-99"_qs, u"x"_qs);  // a password typed into the name field
  const QString session = o.Session();
  o.Send("GET", u"/chain"_qs, {}, session);
  ASSERT_FALSE(o.log.isEmpty());
  const QString all = o.log.join(u'\n');
  EXPECT_FALSE(all.contains(u"wrong-Secret-99"_qs)) << all.toStdString();
  EXPECT_FALSE(all.contains(kPassword));
  // The token is the part after '=', and it must never appear in the log.
  EXPECT_FALSE(all.contains(session.section(u'=', 1))) << all.toStdString();
  EXPECT_TRUE(all.contains(u"sign-in refused for kim"_qs));
}

// After five failures, even the right password gets 429 with Retry-After 30.
TEST(HeadOffice, RepeatedFailuresBlockTheNameAndTheAddressForAWhile) {
  Office o;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o.SignIn(u"kim"_qs, u"guess %1"_qs.arg(i)).status, 401);
  const hq::Response blocked = o.SignIn(u"kim"_qs, kPassword);
  EXPECT_EQ(blocked.status, 429);
  EXPECT_EQ(Header(blocked, "Retry-After"), "30");
  // Another address guessing the same name is blocked too, and so is the address for any name.
  EXPECT_EQ(o.SignIn(u"kim"_qs, kPassword, u"10.0.0.9"_qs).status, 429);
  EXPECT_EQ(o.SignIn(u"park"_qs, kPassword).status, 429);
  // After the 30 seconds, one more wrong guess is a plain 401, but the block that follows asks for
  // 60 seconds.
  o.clock.advanceSeconds(31);
  EXPECT_EQ(o.SignIn(u"kim"_qs, u"guess 6"_qs).status, 401);
  EXPECT_EQ(Header(o.SignIn(u"kim"_qs, kPassword), "Retry-After"), "60");
  o.clock.advanceSeconds(61);
  // Past the 60 seconds, the right password works again.
  EXPECT_EQ(o.SignIn(u"kim"_qs, kPassword).status, 303);
  // A success clears the count.
  EXPECT_EQ(o.SignIn(u"kim"_qs, u"guess 7"_qs).status, 401);
}

TEST(HeadOffice, SessionsEndWhenIdleOrOld) {
  Office o;
  const QString session = o.Session();
  // Using the session at 29 minutes keeps it alive. After 31 idle minutes it ends.
  o.clock.advanceSeconds(29 * 60);
  EXPECT_EQ(o.Send("GET", u"/doubt"_qs, {}, session).status, 200);
  o.clock.advanceSeconds(31 * 60);
  EXPECT_EQ(o.Send("GET", u"/doubt"_qs, {}, session).status, 303);

  const QString busy = o.Session();
  // With use every 29 minutes, the session never idles out. It must end by age: at i = 23 it is
  // 696 minutes old, still under 12 hours, and at i = 24 it is 725 minutes old, so the first
  // refusal must come at i = 24.
  for (int i = 0; i < 25; ++i) {
    o.clock.advanceSeconds(29 * 60);
    if (o.Send("GET", u"/doubt"_qs, {}, busy).status != 200) {
      EXPECT_GE(i, 24) << "a session lasts 12 hours";
      return;
    }
  }
  ADD_FAILURE() << "a session used every half hour never ended";
}

TEST(HeadOffice, BadRequestsGetAClearPageAndStatus) {
  Office o;
  const QString session = o.Session();
  struct Case {
    QByteArray method;
    QString path;
    hq::Params params;
    int status;
    QString says;
  };
  // 65 characters, refused as too long for the date value.
  const QString long_value(65, u'1');
  const Case cases[] = {
      {"GET", u"/nowhere"_qs, {}, 404, u"없는 페이지입니다: /nowhere"_qs},
      {"GET", u"/chain"_qs, {{u"date"_qs, u"2026-13-01"_qs}}, 400, u"YYYY-MM-DD"_qs},
      {"GET", u"/chain"_qs, {{u"date"_qs, u"20261217"_qs}}, 400, u"YYYY-MM-DD"_qs},
      {"GET", u"/chain"_qs, {{u"date"_qs, u"1999-12-31"_qs}}, 400, u"YYYY-MM-DD"_qs},
      {"GET", u"/chain"_qs, {{u"date"_qs, long_value}}, 400, u"date 값이 너무 깁니다"_qs},
      {"GET",
       u"/chain"_qs,
       {{u"date"_qs, u"2026-12-01"_qs}, {u"date"_qs, u"2026-12-02"_qs}},
       400,
       u"date 항목이 두 번 있습니다"_qs},
      {"GET", u"/chain"_qs, {{u"format"_qs, u"pdf"_qs}}, 400, u"csv 또는 xlsx"_qs},
      {"GET", u"/station"_qs, {}, 400, u"지점 코드(code)가 없습니다"_qs},
      {"GET", u"/station"_qs, {{u"code"_qs, u"C001'; drop"_qs}}, 400, u"지점 코드가 아닙니다"_qs},
      {"GET", u"/station"_qs, {{u"code"_qs, u"chain"_qs}}, 400, u"지점 코드가 아닙니다"_qs},
      {"GET", u"/station"_qs, {{u"code"_qs, u"c999"_qs}}, 404, u"체인에 없는 지점입니다: c999"_qs},
      {"GET",
       u"/station"_qs,
       {{u"code"_qs, u"c001"_qs}, {u"from"_qs, u"2026-12-10"_qs}, {u"to"_qs, u"2026-12-01"_qs}},
       400,
       u"기간은"_qs},
      {"GET",
       u"/station"_qs,
       {{u"code"_qs, u"c001"_qs}, {u"from"_qs, u"2024-01-01"_qs}, {u"to"_qs, u"2026-12-01"_qs}},
       400,
       u"366일"_qs},
      {"GET",
       u"/file"_qs,
       {{u"code"_qs, u"c001"_qs},
        {u"date"_qs, u"2026-12-16"_qs},
        {u"institution"_qs, u"12<b>45"_qs},
        {u"trade"_qs, u"11"_qs}},
       400,
       u"기관코드는"_qs},
      {"GET",
       u"/file"_qs,
       {{u"code"_qs, u"c001"_qs}, {u"institution"_qs, u"1234567"_qs}, {u"trade"_qs, u"11"_qs}},
       400,
       u"이체일자(date)가 없습니다"_qs},
      {"POST", u"/chain"_qs, {}, 405, u"조회(GET)만"_qs},
      {"DELETE", u"/doubt"_qs, {}, 405, u"조회(GET)만"_qs},
  };
  // Every refusal is an HTML page that states its reason with the request's values escaped. The
  // raw <b> from the institution value must never appear.
  for (const Case& c : cases) {
    const hq::Response r = o.Send(c.method, c.path, c.params, session);
    const QString body = Body(r);
    EXPECT_EQ(r.status, c.status) << c.path.toStdString() << ' ' << body.toStdString();
    EXPECT_TRUE(body.contains(c.says.toHtmlEscaped())) << body.toStdString();
    EXPECT_TRUE(r.content_type.startsWith("text/html"));
    EXPECT_FALSE(body.contains(u"<b>"_qs)) << "input is escaped";
  }
}

TEST(HeadOffice, ADatabaseFaultIsLoggedAndNeverShown) {
  Office o;
  const QString session = o.Session();
  // The fault text holds SQL and a permission message. The page must show neither, while the log
  // keeps it.
  o.chain.fault = u"ERROR: permission denied for table files QPSQL: SELECT station FROM chain"_qs;
  for (const QString& path : {u"/chain"_qs, u"/doubt"_qs}) {
    const hq::Response r = o.Send("GET", path, {}, session);
    EXPECT_EQ(r.status, 503);
    EXPECT_TRUE(Body(r).contains(u"지점 자료를 읽을 수 없습니다"_qs));
    EXPECT_FALSE(Body(r).contains(u"SELECT"_qs));
    EXPECT_FALSE(Body(r).contains(u"permission"_qs));
  }
  EXPECT_TRUE(o.log.join(u'\n').contains(u"permission denied"_qs));
}

TEST(HeadOffice, ChainPageCountsMarksIdleStationsAndExports) {
  Office o;
  const QString session = o.Session();
  const hq::Response page = o.Send("GET", u"/chain"_qs, {}, session);
  ASSERT_EQ(page.status, 200);
  const QString html = Body(page);
  EXPECT_TRUE(html.contains(u"지점 현황 2026-12-17"_qs));
  EXPECT_TRUE(html.contains(u"지점 2곳, 자동 송수신을 하지 않은 지점 1곳"_qs))
      << html.toStdString();
  // Only c002 is marked, as the station without any run.
  EXPECT_EQ(html.count(u"<tr class=\"marked\">"_qs), 1);
  EXPECT_TRUE(html.contains(u"<td>2026-12-17 08:30</td><td>정상</td>"_qs));
  // A receive run whose outcome is no_answer shows as a failure.
  EXPECT_TRUE(html.contains(u"<td>2026-12-17 07:30</td><td>실패: 응답없음</td>"_qs));
  EXPECT_TRUE(html.contains(u"<td class=\"n\">45,000</td>"_qs));

  // The refused amounts per day, drawn on the server, and as a table.
  o.chain.refused_days = {{kToday.addDays(-1), 2, 30000}, {kToday, 1, 45000}};
  const QString refused = Body(o.Send("GET", u"/refused"_qs, {}, session));
  EXPECT_TRUE(refused.contains(u"<svg"_qs));
  EXPECT_EQ(refused.count(u"<rect "_qs), 2);
  EXPECT_TRUE(refused.contains(u"<title>2026-12-17 45,000원</title>"_qs)) << refused.toStdString();
  EXPECT_TRUE(
      refused.contains(u"<td>2026-12-16</td><td class=\"n\">2</td><td class=\"n\">30,000</td>"_qs));

  const hq::Response csv = o.Send("GET", u"/chain"_qs, {{u"format"_qs, u"csv"_qs}}, session);
  EXPECT_EQ(csv.status, 200);
  EXPECT_EQ(Header(csv, "Content-Disposition"), "attachment; filename=\"chain-2026-12-17.csv\"");
  // The CSV is CP949, so it is decoded before being searched. c002's row shows empty run times
  // with the no-record text.
  const QString text = station::cp949::Decode(csv.body);
  EXPECT_TRUE(text.startsWith(u"지점,송신대기,확인필요,송신완료,결과수신,불능건수,불능금액"_qs));
  EXPECT_TRUE(text.contains(u"c002,5,1,0,0,0,0,,기록없음,,기록없음,미실행\r\n"_qs))
      << text.toStdString();

  const hq::Response xlsx = o.Send("GET", u"/doubt"_qs, {{u"format"_qs, u"xlsx"_qs}}, session);
  EXPECT_EQ(xlsx.status, 200);
  // The xlsx export is a ZIP archive, hence the PK at its start.
  EXPECT_TRUE(xlsx.body.startsWith("PK"));
  EXPECT_TRUE(xlsx.content_type.contains("spreadsheetml"));

  // A run whose record has a start and no end is under way, or its program was stopped: shown as
  // such, and the station ran today; a station whose last run was yesterday did not.
  hq::StationDay running{u"c003"_qs, 0, 0, 0, 0, 0, 0, {}, {}};
  // Started today with no end: shown as not finished, and counted as a run today.
  running.last_receive = hq::RunRecord{QDateTime(kToday, QTime(8, 55)), false, QString()};
  hq::StationDay yesterday{u"c004"_qs, 0, 0, 0, 0, 0, 0, {}, {}};
  yesterday.last_send =
      hq::RunRecord{QDateTime(kToday.addDays(-1), QTime(18, 30)), true, u"done"_qs};
  o.chain.days << running << yesterday;
  const QString runs = Body(o.Send("GET", u"/chain"_qs, {}, session));
  EXPECT_TRUE(runs.contains(u"<td>2026-12-17 08:55</td><td>끝나지 않음</td><td>실행</td>"_qs))
      << runs.toStdString();
  EXPECT_TRUE(
      runs.contains(u"<td>2026-12-16 18:30</td><td>정상</td><td></td><td>기록없음</td>"
                    u"<td>미실행</td>"_qs));
  // Now c002 and c004 are marked, the station without runs and the one whose last run was
  // yesterday.
  EXPECT_EQ(runs.count(u"<tr class=\"marked\">"_qs), 2);
}

TEST(HeadOffice, UserListKeepsOnlyHashesAndRefusesPlainOnes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"users"_qs);
  QString error;
  // A capitalised name and a short password are both refused before anything is stored.
  EXPECT_FALSE(hq::SetUserPassword(path, u"Kim"_qs, kPassword, &error));
  EXPECT_FALSE(hq::SetUserPassword(path, u"kim"_qs, u"short"_qs, &error));
  ASSERT_TRUE(hq::SetUserPassword(path, u"kim"_qs, kPassword, &error));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  // The file holds only the PBKDF2-SHA256 hash, never the password itself.
  EXPECT_TRUE(stored.startsWith("kim:pbkdf2-sha256$"));
  EXPECT_FALSE(stored.contains(kPassword.toUtf8()));
  // Others may neither read nor write the users file.
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
  file.close();
  EXPECT_TRUE(hq::RemoveUser(path, u"kim"_qs, &error));
  // Removing a user that is no longer listed fails.
  EXPECT_FALSE(hq::RemoveUser(path, u"kim"_qs, &error));

  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kim:plain-password\n");
  file.close();
  EXPECT_FALSE(hq::ReadUsers(path, &error));
  EXPECT_TRUE(error.contains(u"1번째 줄"_qs));
}

}  // namespace
