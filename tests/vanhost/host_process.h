#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulator program (built into STATION_BUILD_DIR) run for one test on a free port.
namespace vanhost_test {

class HostProcess {
 public:
  HostProcess(QString keyFile, QString dataDir);
  ~HostProcess();

  // Starts it with these options besides key, data, transcript and --port 0 and reads the port
  // from its first line; false when it does not start listening.
  bool start(const QStringList& options);
  quint16 port() const { return port_; }
  QString transcriptPath() const { return data_dir_ + QStringLiteral("/transcript.txt"); }
  QList<QByteArray> transcript() const;
  // Waits until a transcript line starts with the text.
  bool waitForLine(const QByteArray& start, int timeoutMs = 10000) const;
  bool running() const { return process_.state() == QProcess::Running; }
  qint64 pid() const { return process_.processId(); }

 private:
  QString key_file_;
  QString data_dir_;
  QProcess process_;
  quint16 port_ = 0;
};

}  // namespace vanhost_test
