/*
 * Builds argument lists for the run-as-user script in the source tree and runs it with output and
 * errors merged. RunAsUser passes an optional user and any groups. RunAsFreshMember asks for the
 * user to be added to one group, with a fixed two-minute limit.
 */
#include "unprivileged_user.h"

#include <unistd.h>
#include <QProcess>

namespace {

UserRun Run(const QStringList& args, int timeoutMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(STATION_SOURCE_DIR "/tests/support/run-as-user"), args);
  UserRun run;
  // On timeout the process is killed and reaped; exit_code stays -1 and the output gathered so far
  // is kept.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    run.output = process.readAll();
    return run;
  }
  run.output = process.readAll();
  // A crash also leaves -1; only a normal exit reports its code.
  if (process.exitStatus() == QProcess::NormalExit) run.exit_code = process.exitCode();
  return run;
}

}  // namespace

UserRun RunAsUser(const QString& user, const QStringList& memberOf, const QString& program,
                  const QStringList& arguments, int timeoutMs) {
  QStringList args;
  if (!user.isEmpty()) args << QStringLiteral("--user") << user;
  for (const QString& group : memberOf) args << QStringLiteral("--member-of") << group;
  // "--" ends the script's options, so the program and its arguments pass through as given.
  args << QStringLiteral("--") << program << arguments;
  return Run(args, timeoutMs);
}

UserRun RunAsFreshMember(const QString& user, const QString& group, const QString& program,
                         const QStringList& arguments) {
  const QStringList args =
      QStringList{QStringLiteral("--user"), user,   QStringLiteral("--added-to"), group,
                  QStringLiteral("--"),     program} +
      arguments;
  return Run(args, 120000);
}

bool CanRunAsOtherUsers() { return geteuid() == 0; }
