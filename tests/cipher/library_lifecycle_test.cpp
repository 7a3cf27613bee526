// The link program loads the cipher library around every call: each load must start and end
// clean, and the library must fail cleanly when SEED is not available.

#include "cipher_fixture.h"
#include "loaded_cipher.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// One call of each entry with its own load, as the link program makes them.
void CallEachEntry(const QString& library) {
  std::array<unsigned char, 50> session{};
  std::array<char, 512> wrapped{};
  std::array<unsigned char, 1046> message{};
  std::array<unsigned char, 1046> sealed{};
  std::array<unsigned char, 1046> opened{};
  {
    LoadedCipher cipher(library);
    ASSERT_TRUE(cipher.loaded());
    ASSERT_EQ(cipher.get_key(session.data(), wrapped.data()), 344);
  }
  {
    LoadedCipher cipher(library);
    ASSERT_EQ(cipher.encrypt(session.data(), message.data(), 1024, sealed.data()), 1040);
  }
  {
    LoadedCipher cipher(library);
    ASSERT_LE(cipher.decrypt(session.data(), sealed.data(), 1046, opened.data()), 0);
  }
}

class LibraryLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallCipher(station_); }
  QString library() const { return station_.path(QStringLiteral("libVRRsaSeed.so")); }

  TempStation station_;
};

TEST_F(LibraryLifecycleTest, ExportsTheThreeEntriesOnly) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                  QStringLiteral("--format=just-symbols"), library()});
  ASSERT_TRUE(nm.waitForFinished(60000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  QList<QByteArray> symbols = nm.readAllStandardOutput().split('\n');
  symbols.removeAll(QByteArray());
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ(symbols, (QList<QByteArray>{"GetRSASeedKey", "rs_Decrypt", "rs_Encrypt"}));
}

TEST_F(LibraryLifecycleTest, UnloadsCompletely) {
  CallEachEntry(library());
  const QByteArray path = QFile::encodeName(library());
  EXPECT_EQ(dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library stays mapped after its last unload";
}

// glibc keeps freed blocks in per-thread caches that mallinfo2 counts as in use; CTest turns
// those caches off for this test so the count is exact.
bool HeapCountIsExact() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables != nullptr && std::strstr(tunables, "glibc.malloc.tcache_count=0") != nullptr;
}

TEST_F(LibraryLifecycleTest, AThousandLoadsDoNotGrowTheHeap) {
  if (!HeapCountIsExact()) GTEST_SKIP() << "needs GLIBC_TUNABLES=glibc.malloc.tcache_count=0";
  void* volatile probe = malloc(1 << 20);  // volatile: the pair must not be optimised away
  const std::size_t withProbe = HeapInUse();
  free(probe);
  if (withProbe == HeapInUse()) GTEST_SKIP() << "the heap is not counted by mallinfo2 here";

  for (int i = 0; i < 20; ++i) CallEachEntry(library());
  const std::size_t before = HeapInUse();
  for (int i = 0; i < 1000; ++i) {
    CallEachEntry(library());
    if (HasFatalFailure()) return;
  }
  const std::size_t after = HeapInUse();
  // A single small allocation left behind per load would add well over this.
  EXPECT_LT(after, before + 16 * 1024) << "before " << before << " after " << after;
}

TEST_F(LibraryLifecycleTest, EveryEntryFailsWithoutTheLegacyProvider) {
  QTemporaryDir noModules;
  const QByteArray saved = qgetenv("OPENSSL_MODULES");
  const bool wasSet = qEnvironmentVariableIsSet("OPENSSL_MODULES");
  qputenv("OPENSSL_MODULES", QFile::encodeName(noModules.path()));
  {
    LoadedCipher cipher(library());
    ASSERT_TRUE(cipher.loaded());
    std::array<unsigned char, 50> session{};
    session[0] = 1;
    std::array<char, 512> wrapped{};
    EXPECT_LE(cipher.get_key(session.data(), wrapped.data()), 0);
    EXPECT_TRUE(std::all_of(wrapped.begin(), wrapped.end(), [](char c) { return c == 0; }));

    std::array<unsigned char, 1046> in{};
    std::array<unsigned char, 1046> out;
    for (auto entry : {cipher.encrypt, cipher.decrypt}) {
      out.fill(0xa5);
      const int length = entry == cipher.encrypt ? 1024 : 1046;
      EXPECT_LE(entry(session.data(), in.data(), length, out.data()), 0);
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == 0; }));
    }
  }
  if (wasSet)
    qputenv("OPENSSL_MODULES", saved);
  else
    qunsetenv("OPENSSL_MODULES");
}

}  // namespace
