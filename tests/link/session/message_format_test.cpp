/*
 * Tests of the fixed-width link messages. They build the opening and password-change messages from
 * a station code, a fixed send time and passwords, and check each field by its offset. Replies are
 * built by hand, and the checks read their type, acceptance code, direction flag and record count
 * at fixed positions. FormatMessage is also checked for cutting text to the buffer.
 */
#include "session/message_header.h"
#include "session/opening_messages.h"

#include <gtest/gtest.h>
#include <QByteArray>

using namespace vanlink;

namespace {

// The send time is formatted once and shared by every message test.
const DateTimeText kSentAt = FormatDateTimeText(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));

// It copies exactly `length` bytes of the buffer, without relying on a terminator.
QByteArray TextOf(const MessageBuffer& buffer, std::size_t length) {
  return QByteArray(buffer.data(), static_cast<qsizetype>(length));
}

// The buffer starts zeroed, so the bytes after the copied text stay zero.
MessageBuffer MessageOf(const QByteArray& text) {
  MessageBuffer buffer{};
  std::copy(text.begin(), text.end(), buffer.begin());
  return buffer;
}

}  // namespace

TEST(MessageHeader, DateTimeTextIsFourteenDigits) {
  EXPECT_STREQ(kSentAt.data(), "20260304050607");
}

TEST(MessageHeader, OpeningIsLaidOutField) {
  MessageBuffer m;
  const BuiltMessage built = FormatBusinessOpening(m, "AB12", kSentAt, "pass1234");
  const QByteArray text = TextOf(m, built.length);
  // The layout has 41 header bytes, 23 spaces, a 10-byte password field starting at 64, and a
  // 10-byte tail, for 84 bytes in all.
  ASSERT_EQ(text.size(), 84);
  EXPECT_EQ(TextLength(m), 84u);
  EXPECT_EQ(text.left(41), QByteArray("00800100AB12VVAN2026030405060700000000100"));
  EXPECT_EQ(text.mid(41, 23), QByteArray(23, ' '));
  EXPECT_EQ(text.mid(64, 10), QByteArray("pass1234  "));
  EXPECT_EQ(text.mid(74), QByteArray("0000000001"));
  EXPECT_EQ(built.password_at, 64u);
  EXPECT_EQ(built.password_width, 10u);
}

TEST(MessageHeader, PasswordFieldsAreCutAndFilled) {
  const struct {
    QByteArray password;
    QByteArray field;
  } cases[] = {
      {"abcdefghijkl", "abcdefghij"},  // 12 characters: the first 10
      {"abcd", "abcd      "},
      {"NO", "NO        "},  // the default of a missing "VOREL_PASS"
      {"", "          "},
  };
  // The field is always 10 characters wide: longer passwords are cut, and shorter ones are padded
  // on the right with spaces.
  for (const auto& c : cases)
    EXPECT_EQ(QByteArray(MakePasswordField(c.password).data()), c.field) << c.password.data();
}

TEST(MessageHeader, PasswordChangeCarriesBothFields) {
  MessageBuffer m;
  const BuiltMessage built = FormatPasswordChange(m, "AB12", kSentAt, "abc", "xyz");
  const QByteArray text = TextOf(m, built.length);
  ASSERT_EQ(text.size(), 84);
  EXPECT_EQ(text.left(41), QByteArray("30300100AB12VVAN2026030405060700000000100"));
  EXPECT_EQ(text.mid(41, 23), QByteArray(23, ' '));
  EXPECT_EQ(text.mid(64, 10), QByteArray("abc       "));
  EXPECT_EQ(text.mid(74), QByteArray("       xyz"));
  EXPECT_EQ(built.password_at, 64u);
  // The width of 20 covers both fields. The old password is left-aligned in the first 10 bytes,
  // and the new one is right-aligned in the last 10.
  EXPECT_EQ(built.password_width, 20u);
}

// "%.4s" cuts the station code but never fills it: a short code shifts the whole message, and the
// password field with it.
TEST(MessageHeader, StationCodeIsCutNotFilled) {
  MessageBuffer m;
  BuiltMessage built = FormatBusinessOpening(m, "ABC", kSentAt, "pw");
  QByteArray text = TextOf(m, built.length);
  EXPECT_EQ(text.size(), 83);
  // With a three-character code, the 0 at index 7 runs straight into the code, so every later
  // field moves left by one.
  EXPECT_EQ(text.mid(7, 8), QByteArray("0ABCVVAN"));
  EXPECT_EQ(built.password_at, 63u);
  EXPECT_EQ(text.mid(63, 10), QByteArray("pw        "));

  built = FormatBusinessOpening(m, "ABCDEF", kSentAt, "pw");
  text = TextOf(m, built.length);
  EXPECT_EQ(text.size(), 84);
  // Only the first four of six characters are kept, so the layout is the same as with a
  // four-character code.
  EXPECT_EQ(text.mid(8, 8), QByteArray("ABCDVVAN"));
  EXPECT_EQ(built.password_at, 64u);
}

TEST(MessageHeader, ReplyTestsReadFixedPositions) {
  QByteArray reply =
      QByteArray("0061010") + QByteArray(23, '0') + "07" + QByteArray(7, '0') + "00R";
  ASSERT_EQ(reply.size(), 42);
  MessageBuffer m = MessageOf(reply);
  EXPECT_TRUE(MessageTypeAndWorkCodeAre(m, "0610100"));
  EXPECT_FALSE(MessageTypeAndWorkCodeAre(m, "0800800"));
  EXPECT_TRUE(ResponseAccepted(m));
  EXPECT_TRUE(DirectionFlagIs(m, 'R'));
  EXPECT_EQ(RecordCount(m), 7);

  // Only "00" at positions 39–40 counts as accepted. A blank or any other digit in either place is
  // refused.
  for (const QByteArray& code : {QByteArray("0 "), QByteArray("01"), QByteArray(" 0")}) {
    reply.replace(39, 2, code);
    EXPECT_FALSE(ResponseAccepted(MessageOf(reply))) << code.data();
  }
  // An all-zero buffer is not accepted either.
  EXPECT_FALSE(ResponseAccepted(MessageBuffer{}));
}

TEST(MessageHeader, FormatMessageNeverOverrunsTheBuffer) {
  MessageBuffer m;
  m.fill('#');
  const QByteArray longText(2000, 'L');
  // A 2000-character text is cut to 1045 characters, with a terminator written right after them.
  // The return value is the length that was kept.
  EXPECT_EQ(FormatMessage(m, "%s", longText.constData()), 1045u);
  EXPECT_EQ(m[1045], '\0');
  EXPECT_EQ(FormatMessage(m, "%s", "short"), 5u);
  // The second call writes its own terminator at index 5. The bytes after it are whatever the
  // first call left there.
  EXPECT_EQ(m[6], '\0');
}
