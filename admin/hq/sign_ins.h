#pragma once

#include "clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

// Who is signed in, and how often someone failed to. A session is a random token that lives in
// an HttpOnly cookie; it ends after 30 minutes without a request or 12 hours after the sign-in.
// After 5 failed sign-ins in a row for one user name or from one address, further tries are
// refused for a wait that doubles with each failure, from 30 seconds up to 15 minutes; a success
// clears the count of its name and address. Safe to use from the server's threads.
namespace hq {

class SignIns {
 public:
  explicit SignIns(const station::Clock& clock) : clock_(clock) {}

  // Seconds to wait before the next try of this name from this address; 0 when it may go ahead.
  qint64 SecondsToWait(const QString& user, const QString& address);
  void RecordFailure(const QString& user, const QString& address);

  // A new session for the user; the token for the cookie.
  QString Open(const QString& user, const QString& address);
  // The signed-in user of a token, or nullopt when it is none or has ended. A request refreshes
  // the idle time.
  std::optional<QString> UserOf(const QString& token);
  void Close(const QString& token);

 private:
  struct Session {
    QString user;
    QDateTime opened;
    QDateTime last_seen;
  };
  struct Failures {
    int count = 0;
    QDateTime last;
    QDateTime blocked_until;
  };
  void Fail(Failures& f, const QDateTime& now);
  void Prune(const QDateTime& now);

  const station::Clock& clock_;
  std::mutex mutex_;
  QHash<QString, Session> sessions_;
  QHash<QString, Failures> by_user_;
  QHash<QString, Failures> by_address_;
};

}  // namespace hq
