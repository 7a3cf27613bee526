/*
 * Drives the business-day opening and the password change against the host simulator, and checks
 * what the clerk sees, what the log holds and what config.ini keeps. Opening needs a connected
 * link. The password change needs the opened day and runs its refusals in a fixed order before
 * anything is built. Passwords are masked with asterisks in the log, the saved password is the one
 * that was sent, and a second acceptance saves nothing. The session key is wiped when the
 * connection ends, and without the cipher library neither an opening nor a session key can be
 * made.
 */
#include "cipher_fixture.h"
#include "cp949.h"
#include "ini_file.h"
#include "link_test_station.h"
#include "session/opening_messages.h"
#include "van_host_cipher.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstring>

using vanlink::LinkButton;
using vanlink::PasswordEdit;
using Access = vanlink::LinkSessionTestAccess;
using Kind = RecordingMessageBoxes::Kind;

namespace {

// The first log line carrying the opening's record before conversion; an empty string when none
// was logged.
QString OpeningRecordOf(const QStringList& log) {
  for (const QString& line : log)
    if (line.contains(QStringLiteral("[가맹점->개시전문(변환전)]"))) return line;
  return {};
}

void SetEdits(RecordingLinkUi& ui, const QString& e1, const QString& e2, const QString& e3) {
  ui.setEditText(PasswordEdit::Edit1, e1);
  ui.setEditText(PasswordEdit::Edit2, e2);
  ui.setEditText(PasswordEdit::Edit3, e3);
}

bool WaitForAcceptedChange(const LinkTestStation& t) {
  return LinkTestStation::waitUntil([&] {
    return t.ui.noticeTexts().contains(QStringLiteral("패스워드가 정상적으로 변경되었습니다."));
  });
}

// The VAN password config.ini holds now; empty when the file cannot be read.
QByteArray SavedVanPassword(const LinkTestStation& t) {
  // Reads the saved password key from config.ini's CP949-encoded section. A missing file or key
  // gives an empty array.
  const auto ini = station::IniFile::load(t.station.root().configIni());
  return ini ? ini->value(station::cp949::Encode(u"지점"), "VOREL_PASS").value_or(QByteArray())
             : QByteArray();
}

}  // namespace

// After an accepted opening, every flow button is on except FlatButton4.
TEST(BusinessOpening, AcceptedOpeningEnablesTheFlows) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  EXPECT_TRUE(t.ui.enabled(LinkButton::FlatButton2));
  EXPECT_TRUE(t.ui.enabled(LinkButton::FlatButton7));
  EXPECT_TRUE(t.ui.enabled(LinkButton::FlatButton3));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton4));
  EXPECT_TRUE(t.ui.enabled(LinkButton::FlatButton8));
  EXPECT_EQ(t.ui.memo_history.mid(t.ui.memo_history.size() - 3),
            (QStringList{QStringLiteral("개시전문 송신"), QStringLiteral("업무개시전문 송신중.."),
                         QStringLiteral("VOREL과 개시 O.K")}));

  // The logged opening hides the password field and keeps the message's size.
  const QString record = OpeningRecordOf(t.todaysLogLines());
  // The log line is a head (time, message size, bracketed label), then the message text and a
  // closing bracket. chopped(1) drops the bracket, leaving 84 characters to match SIZE:084.
  const QString head = QStringLiteral("D[102030][SIZE:084][가맹점->개시전문(변환전)][");
  ASSERT_TRUE(record.startsWith(head)) << record.toStdString();
  const QString text = record.mid(head.size()).chopped(1);
  ASSERT_EQ(text.size(), 84);
  EXPECT_EQ(text.left(41), QStringLiteral("00800100AB12VVAN2026121610203000000000100"));
  // The ten characters at offset 64 are asterisks in place of the password, and the length stays
  // 84.
  EXPECT_EQ(text.mid(64, 10), QString(10, u'*'));
  EXPECT_EQ(text.mid(74), QStringLiteral("0000000001"));
  EXPECT_FALSE(t.todaysLog().contains("pass1234"));
}

// A wrong password in config.ini makes the host refuse. The flows stay off, but the link itself
// stays ready.
TEST(BusinessOpening, RefusedOpeningKeepsTheFlowsOff) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  t.writeConfig(QStringLiteral("AB12"), QStringLiteral("wrongpw"));
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  EXPECT_FALSE(t.openBusinessDay());
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("VOREL과 개시오류"));
  EXPECT_FALSE(Access::business_open(s));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton2));
  EXPECT_FALSE(t.ui.enabled(LinkButton::FlatButton8));
  EXPECT_TRUE(Access::link_ready(s));
}

// With no host and no connect, the opening is refused: the notice appears twice and nothing is
// logged.
TEST(BusinessOpening, OpeningNeedsTheLink) {
  LinkTestStation t;
  t.writeConfig();
  t.station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
  auto& s = t.makeSession();
  s.FlatButton9Click();
  // A closed socket and no link: the notice comes twice.
  EXPECT_EQ(t.ui.noticeTexts(),
            QStringList(2, QStringLiteral("VOREL과 업무개시를 먼저 하시기 바랍니다.")));
  EXPECT_TRUE(t.todaysLog().isEmpty());
}

// Each refusal ends the click, in this order, before anything is built or logged.
TEST(PasswordChange, RefusalsComeInTheirOrder) {
  LinkTestStation t;
  t.writeConfig(QStringLiteral("AB12"), QStringLiteral("cur"));
  t.station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
  auto& s = t.makeSession();
  // The cases run in order, each stopping at the first rule it breaks. Day not open; no current
  // password; wrong current password (the comparison is case-sensitive); a new password missing
  // from either edit; differing edits. Then too long in CP949 (six Hangul syllables take 12
  // bytes); last, a request that passes every check but has no link.
  const struct {
    bool open;
    QString e1, e2, e3;
    QStringList notices;
  } cases[] = {
      {false, u"cur"_qs, u"new"_qs, u"new"_qs, {u"업무개시를 먼저 하시기 바랍니다."_qs}},
      {true, {}, u"new"_qs, u"new"_qs, {u"기존 비밀번호를 입력하시기 바랍니다."_qs}},
      {true, u"CUR"_qs, u"new"_qs, u"new"_qs, {u"기존 패스워드가 일치하지 않습니다."_qs}},
      {true, u"cur"_qs, {}, u"new"_qs, {u"변경할 비밀번호를 입력하시기 바랍니다."_qs}},
      {true, u"cur"_qs, u"new"_qs, {}, {u"변경할 비밀번호를 입력하시기 바랍니다."_qs}},
      {true, u"cur"_qs, u"new"_qs, u"neW"_qs, {u"변경할 비밀번호가 일치하지 않습니다."_qs}},
      {true,
       u"cur"_qs,
       u"가나다라마바"_qs,
       u"가나다라마바"_qs,
       {u"변경할 비밀번호는 10자(한글은 5자) 이내로 입력하시기 바랍니다."_qs}},
      {true, u"cur"_qs, u"new"_qs, u"new"_qs,
       QStringList(2, u"VOREL과 업무개시를 먼저 하시기 바랍니다."_qs)},
  };
  for (const auto& c : cases) {
    t.ui.forgetRecords();
    // Through the access, each case sets the open flag directly, without a host.
    Access::business_open(s) = c.open;
    SetEdits(t.ui, c.e1, c.e2, c.e3);
    s.FlatButton8Click();
    EXPECT_EQ(t.ui.noticeTexts(), c.notices) << c.notices.first().toStdString();
    // Every refusal notice stays up for 2000 ms.
    for (const auto& n : t.ui.notices) EXPECT_EQ(n.ms, 2000);
  }
  EXPECT_TRUE(t.todaysLog().isEmpty());
}

// After an accepted change the edits are cleared, and the session and config.ini both hold the new
// password.
TEST(PasswordChange, AcceptedChangeIsStoredAndUsedByTheNextOpening) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  SetEdits(t.ui, u"pass1234"_qs, u"new7"_qs, u"new7"_qs);
  s.FlatButton8Click();
  ASSERT_TRUE(WaitForAcceptedChange(t));
  // The acceptance notice stays 3000 ms, longer than the refusals.
  EXPECT_EQ(t.ui.notices.last().ms, 3000);
  EXPECT_TRUE(t.ui.memo_history.contains(QStringLiteral("패스워드 변경요청 전문  송신")));
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("패스워드 변경요청 응답 OK"));
  for (PasswordEdit e : {PasswordEdit::Edit1, PasswordEdit::Edit2, PasswordEdit::Edit3})
    EXPECT_TRUE(t.ui.editText(e).isEmpty());
  EXPECT_EQ(Access::van_password(s), QByteArray("new7"));
  EXPECT_EQ(SavedVanPassword(t), QByteArray("new7"));

  // Both password fields are hidden in the log.
  QString record;
  for (const QString& line : t.todaysLogLines())
    if (line.contains(QStringLiteral("[가맹점->패스워드변경전문(변환전)]"))) record = line;
  const QString head = QStringLiteral("D[102030][SIZE:084][가맹점->패스워드변경전문(변환전)][");
  ASSERT_TRUE(record.startsWith(head)) << record.toStdString();
  // From offset 64 on, the current and new password fields are all asterisks: 20 characters for
  // two 10-byte fields.
  EXPECT_EQ(record.mid(head.size()).chopped(1).mid(64), QString(20, u'*'));
  EXPECT_FALSE(t.todaysLog().contains("pass1234"));
  EXPECT_FALSE(t.todaysLog().contains("new7"));

  // The next opening carries the new password, which the host now holds.
  EXPECT_TRUE(t.openBusinessDay());
}

// The host answers the change twice: the second acceptance has no password to save, and the
// new one stays in config.ini and in the session.
TEST(PasswordChange, SecondAcceptanceSavesNothing) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  SetEdits(t.ui, u"pass1234"_qs, u"new7"_qs, u"new7"_qs);
  s.FlatButton8Click();
  ASSERT_TRUE(WaitForAcceptedChange(t));

  // The host's side of this connection, past its replies to the opening and the change.
  const auto key = vanhost_cipher::HostKey::LoadPem(
      QFile::encodeName(t.station.path(QString::fromUtf16(kTestHostKeyFile))).toStdString());
  ASSERT_TRUE(key);
  const vanlink::WrappedKey& wrapped = Access::wrapped_key(s);
  // The host's key unwraps the session secret from the station's wrapped key, so the test can seal
  // a reply as the host would. strnlen stops at the first NUL or at the buffer's end.
  const auto secret =
      key->Unwrap(std::string_view(wrapped.data(), strnlen(wrapped.data(), wrapped.size())));
  ASSERT_TRUE(secret);
  vanhost_cipher::HostChannel channel(*secret);
  vanhost_cipher::PlainMessage accepted{};
  for (int i = 0; i < 2; ++i) channel.SealForStation(accepted);
  // The first 41 bytes become '0' and the rest stays zero. The memo below shows the station
  // reading this as an acceptance.
  std::fill_n(accepted.begin(), 41, '0');
  const vanhost_cipher::SealedMessage sealed = channel.SealForStation(accepted);
  // The sealed bytes follow a six-character prefix and go straight to HandleReadBytes, as if read
  // from the socket.
  const QByteArray frame =
      "D01040" + QByteArray(reinterpret_cast<const char*>(sealed.data()), sealed.size());
  s.HandleReadBytes(frame.constData(), static_cast<std::size_t>(frame.size()));

  // The acceptance is shown again, but the session and config.ini still hold the password that was
  // sent.
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("패스워드 변경요청 응답 OK"));
  EXPECT_EQ(Access::van_password(s), QByteArray("new7"));
  EXPECT_EQ(SavedVanPassword(t), QByteArray("new7"));
}

// Ten bytes of CP949 fill a password field: five Hangul syllables, ten letters; a character
// without a CP949 form has no place in it.
TEST(PasswordChange, PasswordFitsTheFieldInCp949Bytes) {
  // Bytes count, not characters. "가a나b다c" is 3 × 2 + 3 = 9 bytes and fits, and "가나다라마a" is 11 and
  // does not. The emoji has no CP949 form, and an empty password fits.
  const struct {
    QString password;
    bool fits;
  } cases[] = {
      {u"abcdefghij"_qs, true},   {u"abcdefghijk"_qs, false},  {u"가나다라마"_qs, true},
      {u"가나다라마a"_qs, false}, {u"가나다라마바"_qs, false}, {u"가a나b다c"_qs, true},
      {u"😀"_qs, false},           {QString(), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vanlink::PasswordFitsField(c.password), c.fits) << c.password.toStdString();
}

// What config.ini and the session keep is what was sent, though the edits change before the
// reply comes.
TEST(PasswordChange, SavedPasswordIsTheOneSent) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  SetEdits(t.ui, u"pass1234"_qs, u"새비번12"_qs, u"새비번12"_qs);
  s.FlatButton8Click();
  // The edits change after the click and before the reply. What is saved is the CP949 bytes sent
  // with the click.
  SetEdits(t.ui, u"pass1234"_qs, u"other"_qs, u"other2"_qs);
  ASSERT_TRUE(WaitForAcceptedChange(t));
  const QByteArray sent = station::cp949::Encode(u"새비번12");
  EXPECT_EQ(Access::van_password(s), sent);
  EXPECT_EQ(SavedVanPassword(t), sent);
  EXPECT_TRUE(t.openBusinessDay());  // the host holds the same bytes
}

// Once the connection has ended, the session key is gone from memory.
TEST(SessionSecret, KeyIsForgottenWhenTheConnectionEnds) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  // True when every byte of the session key is zero.
  const auto zero = [&] {
    const vanlink::SessionKey& key = Access::session_key(s);
    return std::all_of(key.begin(), key.end(), [](unsigned char b) { return b == 0; });
  };
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  EXPECT_FALSE(zero());
  // The clerk's disconnect wipes the key within the click. When the host stops, the station learns
  // of it later, hence the wait below.
  s.FlatButton5Click();  // the clerk ends it
  EXPECT_TRUE(zero());

  ASSERT_TRUE(t.connectLink());
  EXPECT_FALSE(zero());
  t.stopHost();  // the host ends it
  EXPECT_TRUE(LinkTestStation::waitUntil([&] { return zero(); }));
}

TEST(PasswordChange, RefusedChangeKeepsThePassword) {
  LinkTestStation t;
  // The host refuses request 2 of the connection. The opening is request 1, so the refusal falls
  // on the change.
  ASSERT_TRUE(t.startHost({QStringLiteral("--refuse-at"), QStringLiteral("2")}))
      << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  ASSERT_TRUE(t.openBusinessDay());
  SetEdits(t.ui, u"pass1234"_qs, u"new7"_qs, u"new7"_qs);
  s.FlatButton8Click();
  ASSERT_TRUE(LinkTestStation::waitUntil([&] {
    return t.ui.memo_history.contains(QStringLiteral("패스워드 변경요청 응답오류발생"));
  }));
  // The refusal keeps the old password in the session and config.ini, and leaves the new one in
  // Edit2.
  EXPECT_EQ(Access::van_password(s), QByteArray("pass1234"));
  EXPECT_EQ(t.ui.editText(PasswordEdit::Edit2), QStringLiteral("new7"));
  EXPECT_TRUE(t.station.readBytes(QStringLiteral("config.ini")).contains("pass1234"));
}

// Without the cipher library nothing can be encrypted: its box, the flow's texts, and nothing
// leaves.
TEST(CipherBinding, MissingLibraryShowsItsBoxAndSendsNothing) {
  LinkTestStation t;
  ASSERT_TRUE(t.startHost()) << t.host_error.toStdString();
  auto& s = t.makeSession();
  ASSERT_TRUE(t.connectLink());
  // The library is removed after the link is up, so the opening is the first step that needs it.
  ASSERT_TRUE(QFile::remove(t.station.path(QStringLiteral("libVRRsaSeed.so"))));
  s.FlatButton9Click();
  ASSERT_EQ(t.boxes.boxes.size(), 1);
  EXPECT_EQ(t.boxes.boxes[0].kind, Kind::Warning);
  EXPECT_EQ(t.boxes.boxes[0].text, QStringLiteral("VRRSaSeed.dll파일을 찾을수 없습니다."));
  EXPECT_EQ(t.ui.notices.last().text, QStringLiteral("업무개시전문 암호화 오류발생."));
  EXPECT_EQ(t.ui.memo_history.last(), QStringLiteral("업무개시전문 암호화 오류발생."));
  // No send or wait timer is left running, and 500 ms later the transcript still shows nothing
  // from the station.
  EXPECT_FALSE(Access::SendTimer(s).isActive());
  EXPECT_FALSE(Access::WaitTimer(s).isActive());
  QTest::qWait(500);
  for (const QString& line : t.transcript())
    EXPECT_FALSE(line.startsWith(QStringLiteral("C2S"))) << line.toStdString();

  // The next connect cannot make a session key either.
  s.FlatButton5Click();
  s.FlatButton1Click();
  ASSERT_TRUE(LinkTestStation::waitUntil(
      [&] { return t.ui.memo_history.contains(QStringLiteral("Session key make error.")); }));
  EXPECT_EQ(t.ui.notices.last().text, QStringLiteral("Sessoin Key make error."));
  EXPECT_EQ(t.boxes.boxes.size(), 2);
  EXPECT_FALSE(Access::ConnectTimer(s).isActive());
}
