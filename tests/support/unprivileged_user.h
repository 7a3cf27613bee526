#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a program as another user, for tests of what file modes and groups let a user do: root
// reads every file whatever its mode says, so the reader under test runs as someone else.
// Goes through tests/support/run-as-user (see its header): as root the user and each group of
// memberOf are made when missing and the user is put into those groups; as any other user only an
// empty user (one's own) works. An empty user means "nobody" as root.
//
//   const UserRun clerk = RunAsUser(u"kelmar-clerk"_qs, {u"kelmarfb"_qs}, program, {file});
//   const UserRun outsider = RunAsUser(u"kelmar-outsider"_qs, {}, u"cat"_qs, {file});
//
// The program and every folder above it must be reachable by that user; the temporary folder
// (QDir::tempPath) is. A fixture the user must write to needs its mode or group set to allow it.
struct UserRun {
  int exit_code = -1;  // -1 when the program did not start or did not end in time
  QByteArray output;   // standard output and standard error together
};

UserRun RunAsUser(const QString& user, const QStringList& memberOf, const QString& program,
                  const QStringList& arguments = {}, int timeoutMs = 120000);

// As RunAsUser, for a clerk whom the administrator has just added to `group`: the system lists the
// user in it, but the program runs with the groups of a session that began before (root only).
UserRun RunAsFreshMember(const QString& user, const QString& group, const QString& program,
                         const QStringList& arguments = {});

// True when RunAsUser can run as any named user (the test runs as root).
bool CanRunAsOtherUsers();
