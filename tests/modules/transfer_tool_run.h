#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// kelmar-transfer run as a script runs it, optionally under a wrapper such as prlimit.
struct ToolRun {
  int status = -1;  // -1: it crashed or did not end within a minute
  QString out;
  QString err;
};

inline ToolRun Tool(const QStringList& args, const QStringList& wrapper = {}) {
  const QString tool = QStringLiteral(STATION_BUILD_DIR "/kelmar-transfer");
  QProcess p;
  if (wrapper.isEmpty())
    p.start(tool, args);
  else
    p.start(wrapper[0], wrapper.mid(1) + QStringList{tool} + args);
  if (!p.waitForFinished(60000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}
