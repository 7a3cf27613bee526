/*
 * Checks how CipherLibrary binds to the cipher library and how the session reports a library that
 * lacks an entry point. InstallLibrary copies one of the built test libraries into the temp
 * station under the one file name these tests load. The first test calls CipherLibrary directly.
 * The other two go through a session from LinkTestStation and read the notices, message boxes,
 * memo and log it records.
 */
#include "link_test_station.h"
#include "session/cipher_library.h"

#include <gtest/gtest.h>
#include <QFile>

using vanlink::CipherFailure;
using vanlink::CipherLibrary;
using Kind = RecordingMessageBoxes::Kind;

namespace {

// Removes any earlier copy first, because QFile::copy fails when the target already exists; the
// assertion then stops only this helper, not the test.
void InstallLibrary(const TempStation& st, const char* builtName) {
  const QString target = st.path(QStringLiteral("libVRRsaSeed.so"));
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(builtName), target));
}

}  // namespace

TEST(CipherBinding, OnlyAnAbsolutePathIsLoaded) {
  TempStation st;
  InstallLibrary(st, LINK_TEST_CIPHER_STUB);
  vanlink::SessionKey key{};
  vanlink::WrappedKey wrapped{};
  // 8 and the wrapped string are what the stub's GetRSASeedKey returns and writes, so they prove
  // the installed file was really loaded.
  EXPECT_EQ(
      CipherLibrary(st.path(QStringLiteral("libVRRsaSeed.so"))).MakeSessionKey(key, wrapped).result,
      8);
  EXPECT_STREQ(wrapped.data(), "c3R1Yg==");
  // A bare file name would go through the library search path; it is never tried.
  EXPECT_EQ(CipherLibrary(QStringLiteral("libVRRsaSeed.so")).MakeSessionKey(key, wrapped).failure,
            CipherFailure::LibraryMissing);
}

TEST(CipherBinding, MissingMessageEntriesShowTheirNotices) {
  LinkTestStation t;
  t.writeConfig();
  InstallLibrary(t.station, LINK_TEST_CIPHER_STUB);
  auto& s = t.makeSession();
  // Drops whatever boxes making the session recorded, so only the boxes raised by the calls below
  // are counted.
  t.boxes.boxes.clear();
  vanlink::SessionKey key{};
  vanlink::MessageBuffer in{};
  vanlink::MessageBuffer out{};
  // The 'x' fill shows that a failed EncryptMessage still writes a terminator at out[0].
  out.fill('x');
  EXPECT_EQ(s.EncryptMessage(key, in, out), -1);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(s.DecryptMessage(key, in, out), -1);
  // One notice per failed call and no box: a missing message entry is reported only as a notice,
  // unlike the missing key entry below.
  ASSERT_EQ(t.ui.notices.size(), 2);
  EXPECT_EQ(t.ui.notices[0].text, QStringLiteral("rs_Encrypt() function Call Error."));
  EXPECT_EQ(t.ui.notices[1].text, QStringLiteral("rs_Decrypt() function Call Error."));
  EXPECT_EQ(t.ui.notices[1].ms, 2000);
  EXPECT_TRUE(t.boxes.boxes.isEmpty());
}

TEST(CipherBinding, MissingKeyEntryShowsItsBoxAndNoKeyFrame) {
  LinkTestStation t;
  t.writeConfig();
  // This library has none of the cipher entries, so key making itself fails.
  InstallLibrary(t.station, LINK_TEST_CIPHER_EMPTY);
  auto& s = t.makeSession();
  t.boxes.boxes.clear();
  s.SendSessionKey();
  ASSERT_EQ(t.boxes.boxes.size(), 1);
  EXPECT_EQ(t.boxes.boxes[0].text, QStringLiteral("GetRSASeedKey() function Call Error."));
  EXPECT_EQ(t.ui.notices.last().text, QStringLiteral("Sessoin Key make error."));
  EXPECT_EQ(t.ui.notices.last().ms, 2000);
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("Session key make error."));
  // No key frame went out, so the session never starts waiting for a key reply, and nothing is
  // logged.
  EXPECT_NE(vanlink::LinkSessionTestAccess::awaited_reply(s), vanlink::AwaitedReply::Key);
  EXPECT_TRUE(t.todaysLog().isEmpty());
}
