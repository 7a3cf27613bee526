#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Rows of one statement, each as texts; a statement that fails fails the test.
QList<QStringList> SqlRows(const QSqlDatabase& db, const QString& sql);
