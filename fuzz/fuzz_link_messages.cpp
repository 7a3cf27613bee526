// The link program's handlers of decrypted messages, for every awaited reply 0 to 13. Each input
// goes to one session of one station folder, kept for the whole process and put back between
// inputs to what a session holds after its first show; every input checks it starts from there.
//
// Input: the first byte chooses the awaited reply (modulo 14); the rest is one to eight message
// texts separated by the byte FF (never part of CP949 text), delivered in order, each as one frame
// of one read event; the eighth runs to the end of the input. No chain of replies is longer than
// a few messages, and more of them would only repeat a handler at the cost of speed. With awaited
// reply 1 the texts are handed over as they stand, as the key reply is not sealed. The station's
// cipher library is a stand-in that hands texts through (plain_cipher.cpp), so a frame carries its
// text as it stands.
#include "clock.h"
#include "link_session_access.h"
#include "recording_link_ui.h"
#include "recording_message_boxes.h"
#include "session/link_session.h"
#include "station_files.h"
#include "temp_station.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using vanlink::LinkSessionTestAccess;

namespace {

constexpr int kAwaitedReplies = 14;
constexpr int kMaxMessages = 8;
constexpr off_t kLogLimit = 16 << 20;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_link_messages: %s\n", what);
  std::abort();
}

sqlite3* HandleOf(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.data());
}

// Copies every page of one database into another over an open connection.
bool CopyDatabase(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr) return false;
  const int step = sqlite3_backup_step(backup, -1);
  return sqlite3_backup_finish(backup) == SQLITE_OK && step == SQLITE_DONE;
}

// The station folder, its session and what the session shows, made once; Reset puts them back
// after every input.
class FuzzStation {
 public:
  FuzzStation() {
    station_.writeConfigIni({{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
                             {QStringLiteral("VOREL_PASS"), QStringLiteral("pass1234")},
                             {QStringLiteral("은행코드"), QStringLiteral("0880")},
                             {QStringLiteral("도람구분"), QStringLiteral("1")}});
    station_.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    for (const char* folder : {"send/.keep", "recv/.keep", "temp/.keep"})
      station_.writeBytes(QString::fromLatin1(folder), {});
    station_.createDatabase(QStringLiteral("fuzz-setup"));
    const QString library = station_.path(QString::fromLatin1(vanlink::kCipherLibraryFile));
    if (!QFile::copy(QStringLiteral(FUZZ_PLAIN_CIPHER), library)) Fail("no stand-in cipher");
    // Held open, the library stays mapped while the session loads and unloads it around each call.
    if (dlopen(QFile::encodeName(library).constData(), RTLD_NOW) == nullptr) Fail("no library");

    session_.FormShow();
    // The day's traffic log is there from the start, so the folder does not change with the
    // first message.
    const QString log_path = station_.root().logDayFile(clock_.now().date());
    QDir().mkpath(QFileInfo(log_path).absolutePath());
    if (QFile file(log_path); !file.open(QIODevice::WriteOnly)) Fail("cannot make the traffic log");
    log_file_ = QFile::encodeName(log_path);
    files_.emplace(station_.path(), log_path);

    shown_ui_ = ui_;
    shown_ = {LinkSessionTestAccess::van_password(session_),
              LinkSessionTestAccess::van_user_code(session_),
              LinkSessionTestAccess::host_port(session_),
              LinkSessionTestAccess::list_from_date(session_),
              LinkSessionTestAccess::list_to_date(session_),
              LinkSessionTestAccess::list_kind(session_)};
    db_ = HandleOf(session_.database());
    if (db_ == nullptr || sqlite3_open(":memory:", &fresh_db_) != SQLITE_OK ||
        !CopyDatabase(db_, fresh_db_))
      Fail("cannot copy the station database");
    db_changes_ = sqlite3_total_changes(db_);
  }

  ~FuzzStation() { sqlite3_close(fresh_db_); }
  FuzzStation(const FuzzStation&) = delete;
  FuzzStation& operator=(const FuzzStation&) = delete;

  void Run(const std::uint8_t* data, std::size_t size) {
    CheckFresh();
    LinkSessionTestAccess::link_ready(session_) = true;
    LinkSessionTestAccess::business_open(session_) = true;
    LinkSessionTestAccess::awaited_reply(session_) =
        static_cast<vanlink::AwaitedReply>(data[0] % kAwaitedReplies);

    const QByteArrayView rest(data + 1, static_cast<qsizetype>(size - 1));
    qsizetype at = 0;
    for (int message = 1; at <= rest.size(); ++message) {
      qsizetype end = message < kMaxMessages ? rest.indexOf('\xFF', at) : -1;
      if (end < 0) end = rest.size();
      Deliver(rest.sliced(at, end - at));
      at = end + 1;
    }
    Reset();
  }

 private:
  // "D01040" and the text as the stand-in cipher seals it: the text, then zero bytes.
  void Deliver(QByteArrayView text) {
    if (LinkSessionTestAccess::awaited_reply(session_) == vanlink::AwaitedReply::Key) {
      if (!text.isEmpty())
        session_.HandleReadBytes(text.data(),
                                 std::min<std::size_t>(text.size(), vanlink::kReadSize));
      return;
    }
    std::memset(frame_.data(), 0, frame_.size());
    std::memcpy(frame_.data(), "D01040", 6);
    std::memcpy(frame_.data() + 6, text.data(), std::min<std::size_t>(text.size(), 1024));
    session_.HandleReadBytes(frame_.data(), frame_.size());
  }

  // The session's own reset of an exchange, then what it leaves; the folder and the database only
  // when something in them changed.
  void Reset() {
    session_.AbortExchange();
    LinkSessionTestAccess::ForgetExchanges(session_);
    QCoreApplication::removePostedEvents(&session_);
    // A handler that wrote the settings changed what FormShow read from them.
    if (files_->Changed()) {
      files_->Restore();
      session_.FormShow();
    }
    if (sqlite3_total_changes(db_) != db_changes_) {
      if (!CopyDatabase(fresh_db_, db_)) Fail("cannot put the station database back");
      db_changes_ = sqlite3_total_changes(db_);
    }
    // Emptied now and then, not after every input: ext4 writes a file emptied this way out to
    // disk when it is next closed.
    struct stat log_stat {};
    if (::stat(log_file_.constData(), &log_stat) != 0 ||
        (log_stat.st_size > kLogLimit && ::truncate(log_file_.constData(), 0) != 0))
      Fail("cannot empty the traffic log");
    ui_ = shown_ui_;
    boxes_ = RecordingMessageBoxes();
  }

  // A reset that missed something stops the run here rather than letting inputs depend on the
  // ones before them.
  void CheckFresh() {
    vanlink::LinkSession& s = session_;
    if (LinkSessionTestAccess::awaited_reply(s) != vanlink::AwaitedReply::None ||
        LinkSessionTestAccess::link_ready(s) || LinkSessionTestAccess::business_open(s) ||
        LinkSessionTestAccess::read_count(s) != 0 ||
        LinkSessionTestAccess::frame_received(s) != 0 ||
        LinkSessionTestAccess::frame_length(s) != 0 ||
        LinkSessionTestAccess::list_entry_count(s) != 0 || LinkSessionTestAccess::list_awaited(s) ||
        LinkSessionTestAccess::send_row(s) != 0 || LinkSessionTestAccess::recv_index(s) != 0 ||
        LinkSessionTestAccess::FileOpen(s))
      Fail("the session was not put back");
    for (QTimer* timer :
         {&LinkSessionTestAccess::ConnectTimer(s), &LinkSessionTestAccess::WaitTimer(s),
          &LinkSessionTestAccess::SendTimer(s), &LinkSessionTestAccess::NextTimer(s)})
      if (timer->isActive()) Fail("a timer of the session still runs");
    if (s.socket().state() != QAbstractSocket::UnconnectedState) Fail("the socket is not closed");
    if (LinkSessionTestAccess::van_password(s) != shown_.van_password ||
        LinkSessionTestAccess::van_user_code(s) != shown_.van_user_code ||
        LinkSessionTestAccess::host_port(s) != shown_.host_port ||
        LinkSessionTestAccess::list_from_date(s) != shown_.list_from_date ||
        LinkSessionTestAccess::list_to_date(s) != shown_.list_to_date ||
        LinkSessionTestAccess::list_kind(s) != shown_.list_kind)
      Fail("the settings or list choices of the first show were not put back");
    if (ui_.rowCount(vanlink::LinkGrid::StringGrid1) != 2 ||
        ui_.rowCount(vanlink::LinkGrid::StringGrid2) != 2 || !ui_.notices.isEmpty() ||
        !boxes_.boxes.isEmpty())
      Fail("the link window was not put back");
  }

  TempStation station_;
  RecordingLinkUi ui_;
  RecordingLinkUi shown_ui_;
  // What the first show set that no exchange should change.
  struct Shown {
    QByteArray van_password;
    QByteArray van_user_code;
    int host_port = 0;
    std::array<char, 10> list_from_date{};
    std::array<char, 10> list_to_date{};
    std::array<char, 2> list_kind{};
  } shown_;
  RecordingMessageBoxes boxes_;
  const station::ManualClock clock_{QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30))};
  vanlink::LinkSession session_{station_.root(), ui_, boxes_, clock_};
  std::optional<StationFiles> files_;
  QByteArray log_file_;
  sqlite3* db_ = nullptr;
  sqlite3* fresh_db_ = nullptr;
  int db_changes_ = 0;
  std::array<char, 6 + 1040> frame_{};
};

FuzzStation& Station() {
  static int argc = 1;
  static char name[] = "fuzz_link_messages";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static FuzzStation station;
  return station;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Station().Run(data, size);
  return 0;
}
