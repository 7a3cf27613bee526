/*
 * Runs the simulator as a child process for one test. start launches it on port 0 with a fixed
 * clock and a transcript in the data folder, then takes the real port from its first output line.
 * transcript and waitForLine poll the file the host writes.
 */
#include "host_process.h"

#include "station_messages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace vanhost_test {

HostProcess::HostProcess(QString keyFile, QString dataDir)
    : key_file_(std::move(keyFile)), data_dir_(std::move(dataDir)) {}

// Gives the host 10 s to stop after terminate before killing it, so no host outlives its test.
HostProcess::~HostProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

bool HostProcess::start(const QStringList& options) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(
      QStringLiteral(STATION_BUILD_DIR "/vanhost"),
      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--key"), key_file_,
                  QStringLiteral("--data"), data_dir_, QStringLiteral("--transcript"),
                  transcriptPath(), QStringLiteral("--clock"), QString::fromLatin1(kNow)} +
          options);
  if (!process_.waitForStarted(10000)) return false;
  QElapsedTimer timer;
  timer.start();
  while (!process_.canReadLine() && timer.elapsed() < 30000) {
    // waitForReadyRead also returns false on a plain timeout, so the wait ends early only once the
    // process has stopped.
    if (!process_.waitForReadyRead(1000) && process_.state() != QProcess::Running) return false;
  }
  const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
  // The first line must be exactly three words starting with "listening", and the third word is
  // the port.
  if (words.size() != 3 || words[0] != "listening") return false;
  port_ = static_cast<quint16>(words[2].toUInt());
  return port_ != 0;
}

QList<QByteArray> HostProcess::transcript() const {
  QFile file(transcriptPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = file.readAll().split('\n');
  // A trailing newline would leave an empty last element, which is dropped so that line counts are
  // exact.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool HostProcess::waitForLine(const QByteArray& start, int timeoutMs) const {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    for (const QByteArray& line : transcript()) {
      if (line.startsWith(start)) return true;
    }
    QThread::msleep(50);
  }
  return false;
}

}  // namespace vanhost_test
