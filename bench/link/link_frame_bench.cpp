// Cost of one incoming frame on the link: gather, decrypt (the cipher library loaded and unloaded
// as for every call), log and route, in microseconds, and the allocations our code makes for it.
// While the frames are handled every malloc and operator new of the process is counted by who
// called it: our code (this program, which holds the link library, and Qt on its behalf) or the
// rest (the dynamic loader, libc, OpenSSL and the cipher library, which allocate while they are
// loaded and when they decrypt).
#include "link_session_access.h"
#include "session/link_session.h"
#include "van_host_cipher.h"

#include <link.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
// glibc's own allocator entry points; the replacements below forward to them, because calling
// malloc from inside malloc would recurse.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace {

// Set only around the timed loop, so set-up, the warm-up frame, range gathering and printing are
// not counted.
bool g_counting = false;
long g_ours = 0;
long g_theirs = 0;

// The address ranges of our code: this program's segments and Qt's, found once before counting.
struct Range {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};
// A fixed array because CallerIsOurs runs inside every allocation and must not allocate; segments
// past 256 are dropped.
std::array<Range, 256> g_ranges;
std::size_t g_range_count = 0;

// Called by dl_iterate_phdr for each loaded object: the program itself has an empty or null name,
// Qt's libraries have "libQt6" in theirs. Each PT_LOAD segment spans load base plus p_vaddr for
// p_memsz bytes; returning 0 keeps the walk going.
int AddOurSegments(dl_phdr_info* info, std::size_t, void*) {
  const bool self = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
  if (!self && std::strstr(info->dlpi_name, "libQt6") == nullptr) return 0;
  for (int i = 0; i < info->dlpi_phnum && g_range_count < g_ranges.size(); ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    g_ranges[g_range_count++] = {begin, begin + segment.p_memsz};
  }
  return 0;
}

bool CallerIsOurs(const void* caller) {
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  for (std::size_t i = 0; i < g_range_count; ++i)
    if (at >= g_ranges[i].begin && at < g_ranges[i].end) return true;
  return false;
}

// caller is the return address of the allocation function, the code that called it directly; what
// libc allocates on behalf of our call counts as theirs.
void count(const void* caller) {
  if (g_counting) ++(CallerIsOurs(caller) ? g_ours : g_theirs);
}

}  // namespace

// Defining these in the program puts them ahead of libc's for the whole process, libraries loaded
// later included.
extern "C" void* malloc(std::size_t size) {
  count(__builtin_return_address(0));
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  count(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
  count(__builtin_return_address(0));
  return __libc_realloc(p, size);
}
// Frees are not counted; only allocations are.
extern "C" void free(void* p) { __libc_free(p); }

// Size 0 becomes 1 so each new gets its own pointer; failure throws bad_alloc as operator new
// must.
void* operator new(std::size_t size) {
  count(__builtin_return_address(0));
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  count(__builtin_return_address(0));
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Every delete form pairs with the replaced new through __libc_free.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }

namespace {

using vanlink::LinkSessionTestAccess;

class QuietUi final : public vanlink::LinkUi {
 public:
  void showNotice(const QString&, int) override {}
  void setStatusLine(const QString&) override {}
  void appendMemoLine(const QString&) override {}
  void clearMemo() override {}
  void setButtonEnabled(vanlink::LinkButton, bool) override {}
  void setProgress(int) override {}
  void setListDates(const QDate&, const QDate&) override {}
  QDate listFromDate() const override { return {}; }
  QDate listToDate() const override { return {}; }
  void selectFirstListKind() override {}
  QString listKindText() const override { return {}; }
  QString editText(vanlink::PasswordEdit) const override { return {}; }
  void setEditText(vanlink::PasswordEdit, const QString&) override {}
  void focusEdit1() override {}
  QString cellText(vanlink::LinkGrid, int, int) const override { return {}; }
  void setCellText(vanlink::LinkGrid, int, int, const QString&) override {}
  int rowCount(vanlink::LinkGrid) const override { return 2; }
  void setRowCount(vanlink::LinkGrid, int) override {}
  void showGrid(vanlink::LinkGrid) override {}
  vanlink::LinkGrid shownGrid() const override { return vanlink::LinkGrid::StringGrid1; }
  void setGridCaption(const QString&) override {}
  void closeWindow() override {}
  void exchangeEnded(const vanlink::ExchangeOutcome& /*outcome*/) override {}
};

// Any message box means the frame path took an unexpected turn, so it ends the run with 1;
// question answers no.
class QuietBoxes final : public station::MessageBoxes {
 public:
  void information(const QString& text, station::BoxButton) override { fail(text); }
  void warning(const QString& text) override { fail(text); }
  bool question(const QString&) override { return false; }
  void error(const QString& text) override { fail(text); }

 private:
  static void fail(const QString& text) {
    std::fprintf(stderr, "unexpected box: %s\n", text.toUtf8().constData());
    std::exit(1);
  }
};

// Frame 0 warms up, the other 1,999 are timed.
constexpr int kFrames = 2000;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root;
  const QString publicPem = root.filePath(QStringLiteral("vanhost.pub.pem"));
  const QString privatePem = root.filePath(QStringLiteral("host.key.pem"));
  // The temporary folder becomes the station root: it gets the cipher library and a freshly made
  // host key pair, and either failing ends with 1.
  if (!QFile::copy(QStringLiteral(STATION_BUILD_DIR "/libVRRsaSeed.so"),
                   root.filePath(QStringLiteral("libVRRsaSeed.so"))) ||
      !vanhost_cipher::GenerateKeyPair(QFile::encodeName(publicPem).toStdString(),
                                       QFile::encodeName(privatePem).toStdString())) {
    std::fprintf(stderr, "cannot set up the station folder\n");
    return 1;
  }

  QuietUi ui;
  QuietBoxes boxes;
  station::SystemClock clock;
  vanlink::LinkSession session(station::StationRoot(root.path()), ui, boxes, clock);
  session.SendSessionKey();  // no socket: the key is made, the frame goes nowhere

  const auto hostKey =
      vanhost_cipher::HostKey::LoadPem(QFile::encodeName(privatePem).toStdString());
  const vanlink::WrappedKey& wrapped = LinkSessionTestAccess::wrapped_key(session);
  // strnlen bounds the key's length at the buffer size, in case it fills the buffer with no
  // terminating NUL.
  const auto secret = hostKey ? hostKey->Unwrap(std::string_view(
                                    wrapped.data(), strnlen(wrapped.data(), wrapped.size())))
                              : std::nullopt;
  if (!secret) {
    std::fprintf(stderr, "the host cannot open the session key\n");
    return 1;
  }
  // Built from the unwrapped secret, it seals replies the way the host would, so the session can
  // open them.
  vanhost_cipher::HostChannel channel(*secret);

  // The host's replies, sealed before the clock starts: a list acknowledgement's worth of text.
  std::vector<std::array<char, vanlink::kReadSize>> frames(kFrames);
  // Sealed before the clock starts so the host side's cost and allocations stay out of the
  // figures; each frame is a 6-byte header followed by the sealed body.
  for (auto& frame : frames) {
    vanhost_cipher::PlainMessage plain{};
    std::memset(plain.data(), ' ', 1024);
    std::memcpy(plain.data(), "00620100VVANAB1220261216102030000000000100", 41);
    const vanhost_cipher::SealedMessage sealed = channel.SealForStation(plain);
    std::memcpy(frame.data(), "D01040", 6);
    std::memcpy(frame.data() + 6, sealed.data(), sealed.size());
  }

  // Routed by awaited_reply 9: decrypted and logged, nothing else, the frame path alone.
  LinkSessionTestAccess::awaited_reply(session) = vanlink::AwaitedReply::ListAcknowledged;
  // Handled uncounted so one-time first-use work is not charged to the frame path; the ranges are
  // gathered afterwards, once whatever it loaded is in place.
  session.HandleReadBytes(frames[0].data(), frames[0].size());  // first use of the labels
  dl_iterate_phdr(AddOurSegments, nullptr);
  QElapsedTimer timer;
  timer.start();
  g_counting = true;
  for (int i = 1; i < kFrames; ++i) session.HandleReadBytes(frames[i].data(), frames[i].size());
  g_counting = false;
  const qint64 ns = timer.nsecsElapsed();

  // An unreadable log gives an empty array, records 0, and exit 1.
  const QByteArray log = [&] {
    QFile file(station::StationRoot(root.path()).logDayFile(clock.now().date()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // One marker per logged frame, the warm-up frame included: the printed count subtracts it and
  // the check expects kFrames.
  const long records = static_cast<long>(log.count("[SIZE:1024][VOREL->"));
  std::printf("frames handled: %d, decrypted and logged: %ld\n", kFrames - 1, records - 1);
  std::printf("one incoming frame (gather, decrypt, log, route): %.1f us\n",
              static_cast<double>(ns) / 1000.0 / (kFrames - 1));
  std::printf("allocations of our code in the frame path: %ld\n", g_ours);
  std::printf("allocations of the loader, libc, OpenSSL and the cipher library: %.1f per frame\n",
              static_cast<double>(g_theirs) / (kFrames - 1));
  // Passing needs every frame logged and no allocation from our code; the others' count is only
  // printed.
  return records == kFrames && g_ours == 0 ? 0 : 1;
}
