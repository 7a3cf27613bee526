#pragma once

#include "hq/chain_rows.h"
#include "hq/html_page.h"

#include <QDate>
#include <QList>
#include <QString>

// Each page's table, as the page shows it and the exports write it.
namespace hq {

HtmlTable ChainDayTable(const QList<StationDay>& days, QDate date);
HtmlTable StationFilesTable(const QString& station, const QList<StationFile>& files);
HtmlTable RefusedAccountsTable(const QString& station, const FileKey& file,
                               const QList<RefusedAccount>& accounts);
HtmlTable FilesInDoubtTable(const QList<StationFile>& files);
HtmlTable RefusedDaysTable(const QList<RefusedDay>& days);

// The address of a station's page over a range, and of one file's refused accounts.
QString StationUrl(const QString& station, QDate from, QDate to);
QString FileUrl(const QString& station, const FileKey& file);

}  // namespace hq
