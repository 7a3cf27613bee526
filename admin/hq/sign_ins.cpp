/*
 * Keeps sign-in sessions and counts of failed sign-ins in memory behind one mutex, which each
 * public method holds for its whole run. Failures are counted separately for each user name and
 * each address. RecordFailure adds to both counts, Open clears both, and SecondsToWait reports the
 * longer of the two blocks. Open and RecordFailure also prune ended sessions and forgotten failure
 * records, so the tables stay bounded by recent activity.
 */
#include "hq/sign_ins.h"

#include <openssl/rand.h>

#include <algorithm>

namespace hq {
namespace {

constexpr qint64 kIdleSeconds = 30 * 60;
constexpr qint64 kLongestSessionSeconds = 12 * 60 * 60;
constexpr int kFreeFailures = 5;
constexpr qint64 kFirstWaitSeconds = 30;
constexpr qint64 kLongestWaitSeconds = 15 * 60;
// A count of failures older than this starts afresh; past it the tables are pruned too.
constexpr qint64 kForgetSeconds = 60 * 60;

QString NewToken() {
  unsigned char bytes[32];
  // On a failed random source the token is empty, and Open then stores no session.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

qint64 SignIns::SecondsToWait(const QString& user, const QString& address) {
  const std::lock_guard lock(mutex_);
  const QDateTime now = clock_.now();
  qint64 wait = 0;
  // value() gives a default Failures for an unknown key without inserting it, and its invalid
  // blocked_until adds no wait.
  for (const Failures& f : {by_user_.value(user), by_address_.value(address)})
    if (f.blocked_until.isValid()) wait = std::max(wait, now.secsTo(f.blocked_until));
  // A block already in the past gives a negative secsTo, which is clamped to 0 here.
  return std::max<qint64>(wait, 0);
}

void SignIns::Fail(Failures& f, const QDateTime& now) {
  // A failure more than an hour after the previous one starts the count again from zero.
  if (f.last.isValid() && f.last.secsTo(now) > kForgetSeconds) f = Failures{};
  ++f.count;
  f.last = now;
  if (f.count < kFreeFailures) return;
  const int doublings = std::min(f.count - kFreeFailures, 10);
  // The fifth failure waits 30 s, the sixth 60, the seventh 120, the eighth 240, the ninth 480,
  // and the tenth 960, which the cap cuts to 900. Capping the doublings at 10 keeps the shift
  // small whatever the count.
  f.blocked_until = now.addSecs(std::min(kFirstWaitSeconds << doublings, kLongestWaitSeconds));
}

void SignIns::RecordFailure(const QString& user, const QString& address) {
  const std::lock_guard lock(mutex_);
  const QDateTime now = clock_.now();
  Prune(now);
  Fail(by_user_[user], now);
  Fail(by_address_[address], now);
}

QString SignIns::Open(const QString& user, const QString& address) {
  const std::lock_guard lock(mutex_);
  const QDateTime now = clock_.now();
  Prune(now);
  by_user_.remove(user);
  by_address_.remove(address);
  const QString token = NewToken();
  // When token generation fails, the empty string goes back to the caller and no session exists
  // for it.
  if (!token.isEmpty()) sessions_.insert(token, Session{user, now, now});
  return token;
}

std::optional<QString> SignIns::UserOf(const QString& token) {
  const std::lock_guard lock(mutex_);
  const auto it = sessions_.find(token);
  if (token.isEmpty() || it == sessions_.end()) return std::nullopt;
  const QDateTime now = clock_.now();
  // The same two limits as in Prune. A session found ended here is erased at once rather than left
  // for the next prune.
  if (it->last_seen.secsTo(now) > kIdleSeconds || it->opened.secsTo(now) > kLongestSessionSeconds) {
    sessions_.erase(it);
    return std::nullopt;
  }
  it->last_seen = now;
  return it->user;
}

void SignIns::Close(const QString& token) {
  const std::lock_guard lock(mutex_);
  sessions_.remove(token);
}

void SignIns::Prune(const QDateTime& now) {
  sessions_.removeIf([&now](const auto& s) {
    return s.value().last_seen.secsTo(now) > kIdleSeconds ||
           s.value().opened.secsTo(now) > kLongestSessionSeconds;
  });
  const auto stale = [&now](const auto& f) {
    // A record is dropped only when it is both old and no longer blocking, so a long block
    // outlives the hour of forgetting.
    return f.value().last.secsTo(now) > kForgetSeconds &&
           (!f.value().blocked_until.isValid() || f.value().blocked_until < now);
  };
  by_user_.removeIf(stale);
  by_address_.removeIf(stale);
}

}  // namespace hq
