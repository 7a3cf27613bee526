// kelmar-station: the administrator's tool that lays out a station folder (init), checks one
// (check), and backs one up and restores it (backup, restore). Run `kelmar-station --help`.
#include "backup/station_backup.h"
#include "file_modes.h"
#include "password_prompt.h"
#include "station_access.h"
#include "station_check.h"
#include "station_root.h"
#include "station_setup.h"
#include "tool_arguments.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <chrono>
#include <cstdio>

namespace {

// The station folder, with the tool's own folder as the program folder.
station::StationRoot RootOf(const QString& folder) {
  // Relative folders become absolute against the current directory. The program folder is wherever
  // this tool's executable lives.
  return station::StationRoot(QCoreApplication::applicationDirPath(), QDir(folder).absolutePath());
}

QString ProgramName() {
  return QStringLiteral("kelmar-station %1").arg(QStringLiteral(KELMARFB_VERSION));
}

int Backup(const admin::BackupCommand& command, QTextStream& out, QTextStream& err) {
  backup::BackupOptions options;
  // How long the backup waits for the station's lock, from the command's seconds.
  options.lock_wait = std::chrono::seconds(command.wait_seconds);
  options.program = ProgramName();
  const backup::BackupResult result =
      backup::BackupStation(RootOf(command.folder), command.target, options);
  (result.ok ? out : err) << result.text << '\n';
  if (!result.ok) return 1;
  // Pruning runs only after a successful backup and only when keep is positive, in the folder
  // where the new archive was written.
  if (command.keep > 0)
    for (const QString& removed :
         backup::PruneArchives(QFileInfo(result.archive).absolutePath(), command.keep))
      out << "지난 보관 파일을 지웠습니다: " << removed << '\n';
  return 0;
}

int Restore(const admin::RestoreCommand& command, QTextStream& in, QTextStream& out,
            QTextStream& err) {
  backup::RestoreOptions options;
  options.other_station = command.other_station;
  options.confirm = [&](const backup::BackupInfo& info, const QString& station) {
    // --yes answers for the administrator. Without it, a run with no terminal refuses rather than
    // waiting for an answer.
    if (command.yes) return true;
    if (!::isatty(STDIN_FILENO)) {
      err << "묻지 않고 복원하려면 --yes 를 주십시오.\n";
      return false;
    }
    out << backup::RestoreQuestion(info, station) << " [yes/no] " << Qt::flush;
    const QString answer = in.readLine().trimmed();
    // Only yes, y and 예 count as consent, after trimming; anything else, including an empty line,
    // declines.
    return answer == u"yes" || answer == u"y" || answer == u"예";
  };
  const backup::RestoreResult result =
      backup::RestoreStation(RootOf(command.folder), command.archive, options);
  const bool restored = result.outcome == backup::RestoreOutcome::Restored;
  (restored ? out : err) << result.text << '\n';
  return restored ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Called first, before the application object is created and before any command runs.
  station::UseStationFileModes();
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QTextStream in(stdin);

  // stdin is passed to the parser, which may read from it while it parses.
  const admin::ToolCommand command = admin::ParseToolArguments(app.arguments().mid(1), in);
  if (std::holds_alternative<admin::HelpRequest>(command)) {
    out << admin::ToolHelpText();
    return 0;
  }
  if (const auto* usage = std::get_if<admin::UsageError>(&command)) {
    err << "kelmar-station: " << usage->text << '\n';
    return 2;
  }
  if (const auto* init = std::get_if<admin::InitCommand>(&command)) {
    admin::StationSetup setup = init->setup;
    QStringList done;
    QString error;
    // A station must not open with the factory password unless the administrator says so.
    if (!setup.login_password && !init->keep_factory_password) {
      setup.login_password = admin::AskLoginPassword(in, err, &error);
      if (!setup.login_password) {
        err << "kelmar-station init: " << error << '\n';
        return 2;
      }
    }
    if (!admin::InitStation(setup, &done, &error)) {
      err << "kelmar-station init: " << error << '\n';
      return 1;
    }
    for (const QString& made : done) out << "  " << made << '\n';
    // The folder is printed absolute, while the next-step hint repeats it as the administrator
    // typed it.
    out << "지점 폴더를 만들었습니다: " << QDir(init->setup.folder).absolutePath() << '\n'
        << "다음으로 kelmar-station check " << init->setup.folder << " 를 실행하십시오.\n";
    return 0;
  }
  if (const auto* backup = std::get_if<admin::BackupCommand>(&command))
    return Backup(*backup, out, err);
  if (const auto* restore = std::get_if<admin::RestoreCommand>(&command))
    return Restore(*restore, in, out, err);
  const auto& check = std::get<admin::CheckCommand>(command);
  // Checked before exists(), which would report an unreachable folder the same way as a missing
  // one.
  if (const station::PathReach reach = station::ReachPath(check.folder);
      reach.reach == station::Reach::Denied) {
    err << "kelmar-station check: " << station::DeniedText(check.folder) << '\n';
    return 1;
  } else if (!QDir(check.folder).exists()) {
    err << "kelmar-station check: 지점 폴더가 없습니다: " << check.folder << '\n';
    return 1;
  }
  // The tool sits in the program folder beside the programs whose libraries it checks.
  const station::StationRoot root = RootOf(check.folder);
  admin::CheckOptions options;
  options.group = check.group;
  // The offline option skips proving the link.
  options.prove_link = !check.offline;
  bool allWell = true;
  // Every check line is printed even after a failure, so the administrator sees the whole list in
  // one run.
  for (const admin::CheckLine& line : admin::CheckStation(root, options)) {
    out << admin::FormatCheckLine(line) << '\n';
    allWell = allWell && line.ok;
  }
  // Exit code 0 means every line passed and 1 means at least one failed. Code 2 is kept for usage
  // errors and an unanswered password prompt.
  return allWell ? 0 : 1;
}
