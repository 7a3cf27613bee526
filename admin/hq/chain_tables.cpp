#include "hq/chain_tables.h"

#include "table_export.h"
#include "transfer/result_codes.h"

#include <QUrlQuery>

namespace hq {
namespace {

using station::GroupedNumber;

QString ShownDate(const QString& yyyymmdd) {
  const QDate date = QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
  return date.isValid() ? date.toString(Qt::ISODate) : yyyymmdd;
}

QString ShownTime(const QDateTime& at) {
  return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QString RunOutcome(const std::optional<RunRecord>& run) {
  return run ? RunOutcomeName(*run) : QStringLiteral("기록없음");
}

QString RunTime(const std::optional<RunRecord>& run) {
  return run ? ShownTime(run->at) : QString();
}

QString Address(const QString& path, const QList<std::pair<QString, QString>>& items) {
  QUrlQuery query;
  for (const auto& [key, value] : items) query.addQueryItem(key, value);
  return path + u'?' + query.toString(QUrl::FullyEncoded);
}

}  // namespace

QString StationUrl(const QString& station, QDate from, QDate to) {
  return Address(QStringLiteral("/station"), {{QStringLiteral("code"), station},
                                              {QStringLiteral("from"), from.toString(Qt::ISODate)},
                                              {QStringLiteral("to"), to.toString(Qt::ISODate)}});
}

QString FileUrl(const QString& station, const FileKey& file) {
  return Address(QStringLiteral("/file"), {{QStringLiteral("code"), station},
                                           {QStringLiteral("date"), ShownDate(file.trade_date)},
                                           {QStringLiteral("institution"), file.institution_code},
                                           {QStringLiteral("trade"), file.trade_code}});
}

HtmlTable ChainDayTable(const QList<StationDay>& days, QDate date) {
  HtmlTable t;
  t.table.title = QStringLiteral("지점현황 %1").arg(date.toString(Qt::ISODate));
  t.table.headings = {QStringLiteral("지점"),          QStringLiteral("송신대기"),
                      QStringLiteral("확인필요"),      QStringLiteral("송신완료"),
                      QStringLiteral("결과수신"),      QStringLiteral("불능건수"),
                      QStringLiteral("불능금액"),      QStringLiteral("자동송신 시각"),
                      QStringLiteral("자동송신 결과"), QStringLiteral("자동수신 시각"),
                      QStringLiteral("자동수신 결과"), QStringLiteral("실행")};
  t.table.number_columns = {1, 2, 3, 4, 5, 6};
  for (const StationDay& d : days) {
    const bool idle = DidNotRun(d, date);
    t.table.rows.append({d.station, GroupedNumber(d.waiting), GroupedNumber(d.in_doubt),
                         GroupedNumber(d.sent), GroupedNumber(d.results_received),
                         GroupedNumber(d.refused_count), GroupedNumber(d.refused_amount),
                         RunTime(d.last_send), RunOutcome(d.last_send), RunTime(d.last_receive),
                         RunOutcome(d.last_receive),
                         idle ? QStringLiteral("미실행") : QStringLiteral("실행")});
    t.first_cell_links.append(StationUrl(d.station, date.addDays(-6), date));
    t.marked_rows.append(idle);
  }
  return t;
}

namespace {

QStringList FileHeadings() {
  return {QStringLiteral("구분"),     QStringLiteral("이체일자"), QStringLiteral("기관코드"),
          QStringLiteral("업무구분"), QStringLiteral("상태"),     QStringLiteral("의뢰건수"),
          QStringLiteral("의뢰금액"), QStringLiteral("정상건수"), QStringLiteral("정상금액"),
          QStringLiteral("불능건수"), QStringLiteral("불능금액"), QStringLiteral("송신시각")};
}

QStringList FileCells(const StationFile& f) {
  return {f.direction ? station::DirectionName(*f.direction) : QStringLiteral("-"),
          ShownDate(f.key.trade_date),
          f.key.institution_code,
          f.key.trade_code,
          transfer::TransferStateName(f.state),
          GroupedNumber(f.requested_count),
          GroupedNumber(f.requested_amount),
          GroupedNumber(f.accepted_count),
          GroupedNumber(f.accepted_amount),
          GroupedNumber(f.refused_count),
          GroupedNumber(f.refused_amount),
          ShownTime(f.sent_at)};
}

}  // namespace

HtmlTable StationFilesTable(const QString& station, const QList<StationFile>& files) {
  HtmlTable t;
  t.table.title = QStringLiteral("지점 %1 파일").arg(station);
  t.table.headings = FileHeadings();
  t.table.number_columns = {5, 6, 7, 8, 9, 10};
  for (const StationFile& f : files) {
    t.table.rows.append(FileCells(f));
    t.first_cell_links.append(FileUrl(station, f.key));
  }
  return t;
}

HtmlTable RefusedAccountsTable(const QString& station, const FileKey& file,
                               const QList<RefusedAccount>& accounts) {
  HtmlTable t;
  t.table.title =
      QStringLiteral("불능내역 %1 %2 %3 %4")
          .arg(station, ShownDate(file.trade_date), file.institution_code, file.trade_code);
  t.table.headings = {QStringLiteral("순번"), QStringLiteral("계좌번호"), QStringLiteral("금액"),
                      QStringLiteral("결과코드"), QStringLiteral("결과내용")};
  t.table.number_columns = {0, 2};
  int n = 0;
  for (const RefusedAccount& a : accounts)
    t.table.rows.append({GroupedNumber(++n), a.account, GroupedNumber(a.amount), a.result_code,
                         transfer::ResultMeaning(true, a.result_code)});
  return t;
}

HtmlTable FilesInDoubtTable(const QList<StationFile>& files) {
  HtmlTable t;
  t.table.title = QStringLiteral("확인필요 파일");
  t.table.headings = QStringList{QStringLiteral("지점")} + FileHeadings();
  t.table.number_columns = {6, 7, 8, 9, 10, 11};
  for (const StationFile& f : files) {
    t.table.rows.append(QStringList{f.station} + FileCells(f));
    const QDate day = QDate::fromString(f.key.trade_date, QStringLiteral("yyyyMMdd"));
    t.first_cell_links.append(StationUrl(f.station, day, day));
  }
  return t;
}

HtmlTable RefusedDaysTable(const QList<RefusedDay>& days) {
  HtmlTable t;
  t.table.title = QStringLiteral("일자별 불능금액");
  t.table.headings = {QStringLiteral("이체일자"), QStringLiteral("불능건수"),
                      QStringLiteral("불능금액")};
  t.table.number_columns = {1, 2};
  for (const RefusedDay& d : days)
    t.table.rows.append(
        {d.day.toString(Qt::ISODate), GroupedNumber(d.count), GroupedNumber(d.amount)});
  return t;
}

}  // namespace hq
