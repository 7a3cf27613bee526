#include "session/traffic_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace vanlink {
namespace {

int LabelWidth(QByteArrayView label) {
  return static_cast<int>(strnlen(label.data(), label.size()));
}

bool WriteAll(int fd, iovec* parts, int count) {
  while (count > 0) {
    const ssize_t written = ::writev(fd, parts, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto left = static_cast<std::size_t>(written);
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return true;
}

// Cuts the file back to where the record began; false when it cannot.
bool TakeBack(int fd, off_t record_start) {
  return record_start >= 0 && ::ftruncate(fd, record_start) == 0;
}

}  // namespace

std::size_t FormatRecordHead(RecordHead& head, int kind, const QTime& time, int size,
                             QByteArrayView sender, QByteArrayView receiver) {
  int written = -1;
  if (kind == kLogData) {
    written = std::snprintf(head.data(), head.size(), "D[%02d%02d%02d][SIZE:%03d][%.*s->%.*s][",
                            time.hour(), time.minute(), time.second(), size, LabelWidth(sender),
                            sender.data(), LabelWidth(receiver), receiver.data());
  } else if (kind == kLogEvent) {
    written = std::snprintf(head.data(), head.size(), "A[%02d%02d%02d][", time.hour(),
                            time.minute(), time.second());
  }
  if (written < 0) return 0;
  return std::min(static_cast<std::size_t>(written), head.size() - 1);
}

LogWrite AppendTrafficRecord(const QByteArray& rootPath, const QDateTime& now, int kind,
                             QByteArrayView sender, QByteArrayView receiver, int size,
                             QByteArrayView text) {
  if (kind != kLogData && kind != kLogEvent) return LogWrite::NothingToWrite;
  const QDate day = now.date();
  // Modes as the process's mask leaves them: the station's programs close them to other users and
  // keep them open to the clerks' group, who all write the same day's log. Each folder and the
  // file are opened without following a link, which any clerk could plant there.
  std::array<char, 16> month{};
  std::array<char, 16> file{};
  std::snprintf(month.data(), month.size(), "%04d%02d", day.year() % 10000, day.month());
  std::snprintf(file.data(), file.size(), "%02d.log", day.day());
  int folder = ::open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const char* name : {"log", static_cast<const char*>(month.data())}) {
    if (folder < 0) return LogWrite::CannotOpen;
    ::mkdirat(folder, name, 0777);
    const int next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    folder = next;
  }
  if (folder < 0) return LogWrite::CannotOpen;
  const int fd =
      ::openat(folder, file.data(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  ::close(folder);
  if (fd < 0) return LogWrite::CannotOpen;

  RecordHead head;
  const std::size_t headLength = FormatRecordHead(head, kind, now.time(), size, sender, receiver);
  iovec parts[] = {
      {head.data(), headLength},
      {const_cast<char*>(text.data()), strnlen(text.data(), text.size())},
      {const_cast<char*>(kRecordTail), sizeof(kRecordTail) - 1},
  };
  // A record that fails part way is taken back, so "Write Error." stands in its place.
  const off_t record_start = ::lseek(fd, 0, SEEK_END);
  LogWrite outcome = LogWrite::Written;
  if (!WriteAll(fd, parts, 3)) {
    TakeBack(fd, record_start);
    iovec error[] = {{const_cast<char*>(kWriteErrorRecord), sizeof(kWriteErrorRecord) - 1}};
    WriteAll(fd, error, 1);
    outcome = LogWrite::WriteError;
  }
  ::close(fd);
  return outcome;
}

}  // namespace vanlink
