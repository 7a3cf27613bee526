#include "hq/head_office.h"

#include "hq/chain_tables.h"
#include "hq/hq_users.h"
#include "hq/refused_chart.h"
#include "hq/request_values.h"
#include "table_export.h"

namespace hq {
namespace {

constexpr char kCookieName[] = "kelmarhq";
constexpr int kLongestRangeDays = 366;
constexpr int kChartDays = 14;

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

Response Html(int status, const QString& html) {
  return Response{status, kHtml, html.toUtf8(), {}};
}

Response Redirect(const QString& to) {
  Response r{303, kHtml, {}, {{"Location", to.toUtf8()}}};
  return r;
}

Response Refused(const Refusal& refusal, bool signed_in) {
  const QString title = refusal.status == 404 ? QStringLiteral("찾을 수 없습니다")
                        : refusal.status == 405 ? QStringLiteral("허용되지 않는 요청입니다")
                                                : QStringLiteral("잘못된 요청입니다");
  return Html(refusal.status, ProblemPageHtml(title, refusal.message, signed_in));
}

QString CookieValue(const QString& header, const QString& name) {
  for (const QString& part : header.split(u';')) {
    const QString item = part.trimmed();
    if (item.startsWith(name + u'=')) return item.mid(name.size() + 1);
  }
  return {};
}

QByteArray SessionCookie(const QString& token, bool secure, bool expire) {
  QByteArray cookie =
      QByteArray(kCookieName) + '=' + token.toLatin1() + "; Path=/; HttpOnly; SameSite=Strict";
  if (secure) cookie += "; Secure";
  if (expire) cookie += "; Max-Age=0";
  return cookie;
}

// The table as a page, or downloaded as CSV or a workbook named `file_stem`.
Response Table(const HtmlTable& table, Format format, const QString& file_stem,
               const std::function<QString()>& page,
               const std::function<void(const QString&)>& log) {
  if (format == Format::Page) return Html(200, page());
  QByteArray body;
  QByteArray type;
  QString suffix;
  if (format == Format::Csv) {
    body = station::CsvBytes(table.table);
    type = "text/csv; charset=EUC-KR";
    suffix = QStringLiteral(".csv");
  } else {
    QString error;
    const std::optional<QByteArray> bytes = station::XlsxBytes(table.table, &error);
    if (!bytes) {
      log(QStringLiteral("export failed: ") + error);
      return Html(500, ProblemPageHtml(QStringLiteral("내려받기 실패"),
                                       QStringLiteral("엑셀 파일을 만들 수 없습니다."), true));
    }
    body = *bytes;
    type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    suffix = QStringLiteral(".xlsx");
  }
  return Response{
      200,
      type,
      body,
      {{"Content-Disposition", "attachment; filename=\"" + (file_stem + suffix).toLatin1() + '"'}}};
}

QString QueryForm(const QString& action, const QString& hidden, const QString& fields) {
  return QStringLiteral(
             "<form method=\"get\" action=\"%1\" class=\"query\">%2%3"
             "<button type=\"submit\">조회</button></form>")
      .arg(action, hidden, fields);
}

QString DateField(const QString& label, const QString& name, QDate value) {
  return QStringLiteral("<label>%1 <input type=\"date\" name=\"%2\" value=\"%3\"></label>")
      .arg(label, name, value.toString(Qt::ISODate));
}

std::optional<Refusal> RangeRefusal(QDate first, QDate last) {
  if (first <= last && first.daysTo(last) < kLongestRangeDays) return std::nullopt;
  return Refusal{400,
                 QStringLiteral("기간은 시작일이 종료일보다 늦지 않고 %1일을 넘지 않아야 합니다.")
                     .arg(kLongestRangeDays)};
}

template <typename T>
const Refusal* RefusalOf(const Checked<T>& checked) {
  return std::get_if<Refusal>(&checked);
}

}  // namespace

HeadOffice::HeadOffice(ChainReader& reader, const station::Clock& clock, HeadOfficeOptions options)
    : reader_(reader), clock_(clock), options_(std::move(options)), sign_ins_(clock) {
  if (!options_.log) options_.log = [](const QString&) {};
}

Response HeadOffice::Handle(const Request& request) {
  const QString token = CookieValue(request.cookie_header, QString::fromLatin1(kCookieName));
  const std::optional<QString> user = sign_ins_.UserOf(token);
  Response response;
  if (request.path == u"/style.css" && (request.method == "GET" || request.method == "HEAD")) {
    response = Response{200, "text/css; charset=utf-8", StyleSheet(), {}};
  } else if (request.path == u"/login") {
    if (request.method == "POST")
      response = SignIn(request);
    else if (request.method == "GET" || request.method == "HEAD")
      response = user ? Redirect(QStringLiteral("/chain")) : Html(200, SignInPageHtml({}));
    else
      response = Refused({405, QStringLiteral("로그인은 GET과 POST만 받습니다.")}, false);
  } else if (!user) {
    response = request.method == "GET" || request.method == "HEAD"
                   ? Redirect(QStringLiteral("/login"))
                   : Html(401, ProblemPageHtml(QStringLiteral("로그인이 필요합니다"),
                                               QStringLiteral("먼저 로그인하십시오."), false));
  } else if (request.path == u"/logout") {
    if (request.method != "POST") {
      response = Refused({405, QStringLiteral("로그아웃은 양식의 버튼으로만 합니다.")}, true);
    } else {
      sign_ins_.Close(token);
      response = Redirect(QStringLiteral("/login"));
      response.headers.append({"Set-Cookie", SessionCookie({}, options_.secure_cookies, true)});
    }
  } else {
    response = Route(request, *user);
  }
  // Nothing of a page is kept by a cache, framed by another site or run as a script.
  for (const auto& [name, value] :
       {std::pair<QByteArray, QByteArray>{"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy",
         "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
         "frame-ancestors 'none'; base-uri 'none'"}})
    response.headers.append({name, value});
  options_.log(QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(request.address, QString::fromLatin1(request.method), request.path,
                        QString::number(response.status), user.value_or(QStringLiteral("-"))));
  return response;
}

Response HeadOffice::SignIn(const Request& request) {
  if (const std::optional<Refusal> refusal = CheckParams(request.params))
    return Html(refusal->status, SignInPageHtml(refusal->message));
  const QString name = Param(request.params, QStringLiteral("user"));
  const QString password = Param(request.params, QStringLiteral("password"));
  if (const qint64 wait = sign_ins_.SecondsToWait(name, request.address); wait > 0) {
    Response r = Html(429, SignInPageHtml(QStringLiteral("로그인 실패가 거듭되어 잠시 막혔습니다. "
                                                         "%1초 뒤에 다시 하십시오.")
                                              .arg(wait)));
    r.headers.append({"Retry-After", QByteArray::number(wait)});
    return r;
  }
  QString error;
  const std::optional<QList<HqUser>> users = ReadUsers(options_.users_file, &error);
  if (!users) {
    options_.log(QStringLiteral("users: ") + error);
    return Html(503, SignInPageHtml(QStringLiteral("사용자 목록을 읽을 수 없습니다. 관리자에게 "
                                                   "알리십시오.")));
  }
  if (!CheckPassword(*users, name, password)) {
    sign_ins_.RecordFailure(name, request.address);
    options_.log(
        QStringLiteral("sign-in refused for %1 from %2")
            .arg(IsUserName(name) ? name : QStringLiteral("(not a user name)"), request.address));
    return Html(401, SignInPageHtml(QStringLiteral("사용자나 비밀번호가 맞지 않습니다.")));
  }
  const QString token = sign_ins_.Open(name, request.address);
  if (token.isEmpty())
    return Html(503, SignInPageHtml(QStringLiteral("세션을 만들 수 없습니다. 다시 하십시오.")));
  Response r = Redirect(QStringLiteral("/chain"));
  r.headers.append({"Set-Cookie", SessionCookie(token, options_.secure_cookies, false)});
  return r;
}

Response HeadOffice::Route(const Request& request, const QString& user) {
  if (request.method != "GET" && request.method != "HEAD")
    return Refused({405, QStringLiteral("이 주소는 조회(GET)만 받습니다.")}, true);
  if (const std::optional<Refusal> refusal = CheckParams(request.params))
    return Refused(*refusal, true);
  if (request.path == u"/") return Redirect(QStringLiteral("/chain"));
  if (request.path == u"/chain") return ChainPage(request, user);
  if (request.path == u"/station") return StationPage(request, user);
  if (request.path == u"/file") return FilePage(request, user);
  if (request.path == u"/doubt") return DoubtPage(request, user);
  if (request.path == u"/refused") return RefusedPage(request, user);
  return Refused({404, QStringLiteral("없는 페이지입니다: %1").arg(request.path.left(200))}, true);
}

Response HeadOffice::DatabaseFault(const QString& why) {
  options_.log(QStringLiteral("database: ") + why);
  return Html(503, ProblemPageHtml(QStringLiteral("데이터베이스 오류"),
                                   QStringLiteral("지점 자료를 읽을 수 없습니다. 잠시 뒤에 다시 "
                                                  "하거나 관리자에게 알리십시오."),
                                   true));
}

Response HeadOffice::ChainPage(const Request& request, const QString& user) {
  const QDate today = clock_.now().date();
  const Checked<QDate> date = DateParam(request.params, QStringLiteral("date"), today);
  const Checked<Format> format = FormatParam(request.params);
  for (const Refusal* r : {RefusalOf(date), RefusalOf(format)})
    if (r) return Refused(*r, true);
  const QDate day = std::get<QDate>(date);
  QString error;
  const std::optional<QList<StationDay>> days = reader_.ChainDay(day, &error);
  if (!days) return DatabaseFault(error);
  const HtmlTable table = ChainDayTable(*days, day);
  return Table(
      table, std::get<Format>(format), QStringLiteral("chain-") + day.toString(Qt::ISODate),
      [&] {
        qsizetype idle = 0;
        for (const bool marked : table.marked_rows) idle += marked ? 1 : 0;
        const QString self = QStringLiteral("/chain?date=") + day.toString(Qt::ISODate);
        return PageHtml(
            QStringLiteral("지점 현황 %1").arg(day.toString(Qt::ISODate)), user,
            QueryForm(QStringLiteral("/chain"), {},
                      DateField(QStringLiteral("일자"), QStringLiteral("date"), day)) +
                QStringLiteral("<p class=\"summary\">지점 %1곳, 자동 송수신을 하지 않은 "
                               "지점 %2곳 (붉은 줄). <a href=\"/refused?to=%3\">일자별 "
                               "불능금액</a></p>")
                    .arg(days->size())
                    .arg(idle)
                    .arg(day.toString(Qt::ISODate)) +
                ExportLinksHtml(self) + TableHtml(table));
      },
      options_.log);
}

Response HeadOffice::StationPage(const Request& request, const QString& user) {
  const QDate today = clock_.now().date();
  const Checked<QString> code = StationParam(request.params);
  const Checked<QDate> to = DateParam(request.params, QStringLiteral("to"), today);
  const Checked<Format> format = FormatParam(request.params);
  for (const Refusal* r : {RefusalOf(code), RefusalOf(to), RefusalOf(format)})
    if (r) return Refused(*r, true);
  const Checked<QDate> from =
      DateParam(request.params, QStringLiteral("from"), std::get<QDate>(to).addDays(-6));
  if (const Refusal* r = RefusalOf(from)) return Refused(*r, true);
  const QString station = std::get<QString>(code);
  const QDate first = std::get<QDate>(from), last = std::get<QDate>(to);
  if (const std::optional<Refusal> r = RangeRefusal(first, last)) return Refused(*r, true);
  QString error;
  const std::optional<bool> exists = reader_.StationExists(station, &error);
  if (!exists) return DatabaseFault(error);
  if (!*exists)
    return Refused({404, QStringLiteral("체인에 없는 지점입니다: %1").arg(station)}, true);
  const auto files = reader_.StationFiles(station, first, last, &error);
  if (!files) return DatabaseFault(error);
  const auto refused = reader_.RefusedPerDay(station, first, last, &error);
  if (!refused) return DatabaseFault(error);
  const HtmlTable table = StationFilesTable(station, *files);
  const QString range = first.toString(Qt::ISODate) + u'-' + last.toString(Qt::ISODate);
  return Table(
      table, std::get<Format>(format), QStringLiteral("station-%1-%2").arg(station, range),
      [&] {
        return PageHtml(
            QStringLiteral("지점 %1").arg(station), user,
            QueryForm(QStringLiteral("/station"),
                      QStringLiteral("<input type=\"hidden\" name=\"code\" value=\"%1\">")
                          .arg(Escaped(station)),
                      DateField(QStringLiteral("시작일"), QStringLiteral("from"), first) +
                          DateField(QStringLiteral("종료일"), QStringLiteral("to"), last)) +
                QStringLiteral("<p class=\"summary\">%1 ~ %2 파일 %3개. 파일을 누르면 "
                               "불능 계좌가 나옵니다.</p>")
                    .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
                    .arg(files->size()) +
                ExportLinksHtml(StationUrl(station, first, last)) + TableHtml(table) +
                QStringLiteral("<h2>일자별 불능금액</h2>") +
                RefusedChartSvg(*refused, first, last));
      },
      options_.log);
}

Response HeadOffice::FilePage(const Request& request, const QString& user) {
  const Checked<QString> code = StationParam(request.params);
  const Checked<FileKey> file = FileParam(request.params);
  const Checked<Format> format = FormatParam(request.params);
  for (const Refusal* r : {RefusalOf(code), RefusalOf(file), RefusalOf(format)})
    if (r) return Refused(*r, true);
  const QString station = std::get<QString>(code);
  const FileKey key = std::get<FileKey>(file);
  QString error;
  const std::optional<bool> exists = reader_.StationExists(station, &error);
  if (!exists) return DatabaseFault(error);
  if (!*exists)
    return Refused({404, QStringLiteral("체인에 없는 지점입니다: %1").arg(station)}, true);
  const auto accounts = reader_.RefusedAccounts(station, key, &error);
  if (!accounts) return DatabaseFault(error);
  const HtmlTable table = RefusedAccountsTable(station, key, *accounts);
  return Table(
      table, std::get<Format>(format),
      QStringLiteral("refused-%1-%2-%3-%4")
          .arg(station, key.trade_date, key.institution_code, key.trade_code),
      [&] {
        const QDate day = QDate::fromString(key.trade_date, QStringLiteral("yyyyMMdd"));
        return PageHtml(table.table.title, user,
                        QStringLiteral("<p class=\"summary\"><a href=\"%1\">지점 %2</a> "
                                       "파일의 불능 계좌 %3건</p>")
                                .arg(Escaped(StationUrl(station, day, day)), Escaped(station))
                                .arg(accounts->size()) +
                            ExportLinksHtml(FileUrl(station, key)) + TableHtml(table));
      },
      options_.log);
}

Response HeadOffice::RefusedPage(const Request& request, const QString& user) {
  const Checked<QDate> to = DateParam(request.params, QStringLiteral("to"), clock_.now().date());
  const Checked<Format> format = FormatParam(request.params);
  for (const Refusal* r : {RefusalOf(to), RefusalOf(format)})
    if (r) return Refused(*r, true);
  const QDate last = std::get<QDate>(to);
  const Checked<QDate> from =
      DateParam(request.params, QStringLiteral("from"), last.addDays(1 - kChartDays));
  if (const Refusal* r = RefusalOf(from)) return Refused(*r, true);
  const QDate first = std::get<QDate>(from);
  if (const std::optional<Refusal> r = RangeRefusal(first, last)) return Refused(*r, true);
  QString error;
  const auto days = reader_.RefusedPerDay({}, first, last, &error);
  if (!days) return DatabaseFault(error);
  const HtmlTable table = RefusedDaysTable(*days);
  const QString range = first.toString(Qt::ISODate) + u'-' + last.toString(Qt::ISODate);
  return Table(
      table, std::get<Format>(format), QStringLiteral("refused-") + range,
      [&] {
        return PageHtml(
            QStringLiteral("일자별 불능금액"), user,
            QueryForm(QStringLiteral("/refused"), {},
                      DateField(QStringLiteral("시작일"), QStringLiteral("from"), first) +
                          DateField(QStringLiteral("종료일"), QStringLiteral("to"), last)) +
                QStringLiteral("<p class=\"summary\">체인 전체, 이체일자별 은행 불능 건수와 "
                               "금액</p>") +
                RefusedChartSvg(*days, first, last) +
                ExportLinksHtml(QStringLiteral("/refused?from=%1&to=%2")
                                    .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))) +
                TableHtml(table));
      },
      options_.log);
}

Response HeadOffice::DoubtPage(const Request& request, const QString& user) {
  const Checked<Format> format = FormatParam(request.params);
  if (const Refusal* r = RefusalOf(format)) return Refused(*r, true);
  QString error;
  const auto files = reader_.FilesInDoubt(&error);
  if (!files) return DatabaseFault(error);
  const HtmlTable table = FilesInDoubtTable(*files);
  return Table(
      table, std::get<Format>(format),
      QStringLiteral("doubt-") + clock_.now().date().toString(Qt::ISODate),
      [&] {
        return PageHtml(QStringLiteral("확인필요 파일"), user,
                        QStringLiteral("<p class=\"summary\">마지막 블록을 보낸 뒤 응답을 "
                                       "기록하지 못한 파일 %1개, 오래된 것부터. 지점에서 "
                                       "다시 송신할지 송신완료로 처리할지 정해야 "
                                       "합니다.</p>")
                                .arg(files->size()) +
                            ExportLinksHtml(QStringLiteral("/doubt")) + TableHtml(table));
      },
      options_.log);
}

}  // namespace hq
