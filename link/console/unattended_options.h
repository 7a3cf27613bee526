#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace vanlink::console {

enum class RunKind { Send, Receive };

// vanlink --send [--wait SECONDS]
// vanlink --receive [--kind A|S|R|E|B] [--from YYYYMMDD] [--to YYYYMMDD] [--wait SECONDS]
// vanlink --check-link
struct UnattendedOptions {
  RunKind kind = RunKind::Send;
  bool help = false;
  bool check_link = false;  // the link test instead of a run; no other option goes with it
  // How long the run waits for the station lock when another exchange holds it: the evening
  // timer and a clerk's short send should not cost the night's run.
  int wait_seconds = 300;
  // Only files not fetched before: an unattended run must not book a result file twice.
  QChar list_kind = u'E';
  // Empty: yesterday and today, so the morning run finds what came in since the evening before.
  QDate from;
  QDate to;
};

// Whether the command line asks for an unattended run, the link test or the help rather than the
// window.
bool AsksForUnattendedRun(const QStringList& arguments);

// arguments: the program name first. No value, with the reason in error, when they do not fit.
std::optional<UnattendedOptions> ParseUnattendedOptions(const QStringList& arguments,
                                                        QString* error);

// The --help text, Korean first, then English for the administrator.
QString UnattendedUsage();

}  // namespace vanlink::console
