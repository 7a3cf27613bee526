/*
 * Runs the link test as a child process and turns its standard output into lineRead signals and a
 * single finished signal. start() puts the station folder into the child's environment and
 * launches it, and readLines() splits the output into complete lines. ended() is reached when the
 * process ends, when the start fails or when the program is missing, and it reports only once
 * because done_ guards it. run() wraps start() in a local event loop with a time limit, for
 * callers that want to wait.
 */
#include "link_check_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace station {

LinkCheckProcess::LinkCheckProcess(StationRoot root, QObject* parent)
    : QObject(parent), root_(std::move(root)) {
  connect(&process_, &QProcess::readyReadStandardOutput, this, &LinkCheckProcess::readLines);
  connect(&process_, &QProcess::finished, this, &LinkCheckProcess::ended);
  // QProcess does not emit finished when the program fails to start, so this path calls ended()
  // itself; any other error is left to finished.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    start_error_ = process_.errorString();
    ended();
  });
}

LinkCheckProcess::~LinkCheckProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  // The child closes its connection when it is told to end.
  process_.terminate();
  // The child gets up to three seconds to end after the request, then it is killed and waited for
  // a second time so it is reaped.
  if (!process_.waitForFinished(3000)) process_.kill();
  process_.waitForFinished(1000);
}

void LinkCheckProcess::start() {
  done_ = false;
  pending_.clear();
  start_error_.clear();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(StationRoot::kRootVariable), root_.path());
  process_.setProcessEnvironment(env);
  // The progress the child writes for a person goes to our own standard error unread.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!QFileInfo(program()).isExecutable()) {
    start_error_ = QStringLiteral("%1 이(가) 없습니다. 패키지를 다시 설치하십시오.").arg(program());
    // This is deferred so that finished is emitted from the event loop after start() returns;
    // run() would otherwise miss a quit given before its loop is running.
    QTimer::singleShot(0, this, &LinkCheckProcess::ended);
    return;
  }
  process_.start(program(), {QString::fromLatin1(kCheckLinkOption)});
}

void LinkCheckProcess::readLines() {
  pending_ += process_.readAllStandardOutput();
  // A fragment without a line end stays in pending_ until more output arrives, and the parser
  // drops lines that are not report lines.
  for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
    const QString text = QString::fromUtf8(pending_.left(end));
    pending_.remove(0, end + 1);
    if (const auto line = ParseLinkCheckLine(text)) Q_EMIT lineRead(*line);
  }
}

void LinkCheckProcess::ended() {
  if (done_) return;
  done_ = true;
  readLines();
  if (!start_error_.isEmpty()) {
    Q_EMIT finished(kNotRun, start_error_);
    return;
  }
  if (process_.exitStatus() != QProcess::NormalExit) {
    Q_EMIT finished(kNotRun, QStringLiteral("%1 이(가) 비정상 종료되었습니다.").arg(program()));
    return;
  }
  Q_EMIT finished(process_.exitCode(), QString());
}

int LinkCheckProcess::run(const std::function<void(const LinkCheckLine&)>& each, int timeout_ms,
                          QString* error) {
  QEventLoop loop;
  int status = kNotRun;
  const auto lines = connect(this, &LinkCheckProcess::lineRead, &loop, each);
  const auto end =
      connect(this, &LinkCheckProcess::finished, &loop, [&](int exit_status, const QString& why) {
        status = exit_status;
        if (error) *error = why;
        loop.quit();
      });
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, [&] {
    if (error)
      *error = QStringLiteral("연결 시험이 %1초 안에 끝나지 않았습니다.").arg(timeout_ms / 1000);
    // done_ is set so that the finished caused by the kill is not emitted; status stays kNotRun
    // and error keeps the timeout text.
    process_.kill();
    done_ = true;
    loop.quit();
  });
  limit.start(timeout_ms);
  start();
  loop.exec();
  disconnect(lines);
  disconnect(end);
  if (process_.state() != QProcess::NotRunning) process_.waitForFinished(3000);
  return status;
}

}  // namespace station
