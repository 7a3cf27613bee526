/*
 * Drives the password-change window TPasswdfrm through its widgets against a temporary station
 * folder, and checks both the boxes it shows and what lands in config.ini. The fixture opens a
 * window, finds the three fields and the change button by object name, and gives the window a
 * RecordingMessageBoxes. That object keeps every box shown and answers questions from its answers
 * list. The stored value is checked through PasswordMatches and IsHashedPassword rather than as
 * text, because it is written as a pbkdf2-sha256 string.
 */
#include "Passwdsrc.h"
#include "cp949.h"
#include "ini_file.h"
#include "login_password.h"
#include "recording_message_boxes.h"
#include "shell_settings.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

const QString kWrongCurrent = u"이미 등록되어 있는 암호를 정확히 입력해 주십시요."_qs;
const QString kEmptyNew = u"암호를 입력하시기 바랍니다."_qs;
const QString kMismatch = u"입력하신 암호가 일치하지 않습니다."_qs;
const QString kQuestion = u"암호를 변경하시겠습니까?"_qs;
const QString kChanged = u"변경 되었습니다."_qs;

class PasswordChange : public ::testing::Test {
 protected:
  // Shows the window before looking up its children, then overwrites the four pointers, so after a
  // second open() they point into the new window; they are valid only while the returned window
  // lives.
  std::unique_ptr<TPasswdfrm> open() {
    auto frm = std::make_unique<TPasswdfrm>(st.root(), boxes);
    frm->show();
    current = frm->findChild<QLineEdit*>(u"Edit3"_qs);
    fresh = frm->findChild<QLineEdit*>(u"Edit1"_qs);
    confirm = frm->findChild<QLineEdit*>(u"Edit2"_qs);
    change = frm->findChild<QPushButton*>(u"Button1"_qs);
    return frm;
  }

  void fill(const QString& cur, const QString& next, const QString& again) {
    current->setText(cur);
    fresh->setText(next);
    confirm->setText(again);
  }

  // Rereads config.ini on every call, so it reflects the latest write.
  QString stored() const { return station::ReadBranchSettings(st.root()).value(u"Password"_qs); }

  // Each test gets a fresh station, which has no config.ini until the test writes one.
  TempStation st;
  RecordingMessageBoxes boxes;
  QLineEdit* current = nullptr;
  QLineEdit* fresh = nullptr;
  QLineEdit* confirm = nullptr;
  QPushButton* change = nullptr;
};

// All three fields take at most four characters and echo '*'. Tab never lands on the change
// button.
TEST_F(PasswordChange, FieldsTakeFourHiddenCharacters) {
  auto frm = open();
  EXPECT_EQ(frm->windowTitle(), u"비밀번호 변경 화면"_qs);
  for (QLineEdit* field : {current, fresh, confirm}) {
    EXPECT_EQ(field->maxLength(), 4);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), u'*');
  }
  EXPECT_FALSE(change->focusPolicy() & Qt::TabFocus);
}

// With no config.ini, the current row is hidden and an empty current password passes. The change
// creates config.ini holding a hash that omits the plain text and matches case-sensitively: Ab12
// matches, ab12 does not.
TEST_F(PasswordChange, WithoutConfigIniTheCurrentRowIsHiddenAndANewFileIsWritten) {
  auto frm = open();
  EXPECT_FALSE(current->isVisible());
  fill(QString(), u"Ab12"_qs, u"Ab12"_qs);
  boxes.answers = {true};
  QTest::mouseClick(change, Qt::LeftButton);
  EXPECT_EQ(boxes.texts(), (QStringList{kQuestion, kChanged}));
  EXPECT_EQ(frm->result(), QDialog::Accepted);

  const auto file = station::IniFile::load(st.root().configIni());
  ASSERT_TRUE(file);
  // IniFile works on bytes, so the section name is cp949-encoded before the lookup.
  const auto value = file->value(station::cp949::Encode(u"지점"), "Password");
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->startsWith("pbkdf2-sha256$"));
  EXPECT_FALSE(value->contains("Ab12"));
  EXPECT_TRUE(station::PasswordMatches(u"Ab12"_qs, stored()));
  EXPECT_FALSE(station::PasswordMatches(u"ab12"_qs, stored()));
}

TEST_F(PasswordChange, RowShownButNotComparedWhenNoPasswordIsStored) {
  // A missing Password key and an empty Password value both show the current row without comparing
  // it, so zzzz passes. VOREL_CODE survives the rewrite.
  for (const bool keyPresent : {false, true}) {
    if (keyPresent)
      st.writeConfigIni({{u"VOREL_CODE"_qs, u"K1"_qs}, {u"Password"_qs, QString()}});
    else
      st.writeConfigIni({{u"VOREL_CODE"_qs, u"K1"_qs}});
    // The fixture lives across both rounds, so the first round's boxes are dropped here.
    boxes.boxes.clear();
    auto frm = open();
    EXPECT_TRUE(current->isVisible());
    fill(u"zzzz"_qs, u"9876"_qs, u"9876"_qs);
    boxes.answers = {true};
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), (QStringList{kQuestion, kChanged}));
    EXPECT_TRUE(station::PasswordMatches(u"9876"_qs, stored()));
    EXPECT_EQ(station::ReadBranchSettings(st.root()).value(u"VOREL_CODE"_qs), u"K1"_qs);
  }
}

// Against a stored AbCd, exactly one warning names the first broken rule: wrong current password,
// then empty new password, then mismatch. The first case breaks two rules yet shows only
// kWrongCurrent. Afterwards focus is on the faulty field, the confirmation text is kept and the
// window stays open.
TEST_F(PasswordChange, RulesRunInOrderAndStopAtTheFirstFault) {
  st.writeConfigIni({{u"Password"_qs, u"AbCd"_qs}});
  const struct {
    QString current, fresh, confirm, warning;
    const char* focus;
  } cases[] = {
      {u"abcd"_qs, u"1234"_qs, u"9999"_qs, kWrongCurrent, "Edit3"},
      {QString(), u"1234"_qs, u"1234"_qs, kWrongCurrent, "Edit3"},
      {u"AbCd"_qs, QString(), u"1234"_qs, kEmptyNew, "Edit1"},
      {u"AbCd"_qs, QString(), QString(), kEmptyNew, "Edit1"},
      {u"AbCd"_qs, u"1234"_qs, u"1243"_qs, kMismatch, "Edit2"},
      {u"AbCd"_qs, u"abcd"_qs, u"ABCD"_qs, kMismatch, "Edit2"},
  };
  // These bytes are compared at the end, showing that no rejected attempt rewrote the file.
  const QByteArray before = st.readBytes(u"config.ini"_qs);
  auto frm = open();
  for (const auto& c : cases) {
    SCOPED_TRACE((c.current + u'/' + c.fresh + u'/' + c.confirm).toStdString());
    boxes.boxes.clear();
    fill(c.current, c.fresh, c.confirm);
    QTest::mouseClick(change, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
    EXPECT_EQ(boxes.boxes[0].text, c.warning);
    ASSERT_NE(frm->focusWidget(), nullptr);
    EXPECT_EQ(frm->focusWidget()->objectName(), QString::fromLatin1(c.focus));
    EXPECT_EQ(confirm->text(), c.confirm);
    EXPECT_TRUE(frm->isVisible());
  }
  EXPECT_EQ(st.readBytes(u"config.ini"_qs), before);
}

// Answering No shows no further box and leaves every byte of the file as it was, including its
// comment line and LF endings.
TEST_F(PasswordChange, NoLeavesConfigIniUntouchedAndTheWindowOpen) {
  st.writeCp949(u"config.ini"_qs, u"; 지점 설정\n[지점]\nPassword=AbCd\nVOREL_CODE=K1\n"_qs);
  const QByteArray before = st.readBytes(u"config.ini"_qs);
  auto frm = open();
  fill(u"AbCd"_qs, u"1234"_qs, u"1234"_qs);
  boxes.answers = {false};
  QTest::mouseClick(change, Qt::LeftButton);
  EXPECT_EQ(boxes.texts(), QStringList{kQuestion});
  EXPECT_TRUE(frm->isVisible());
  EXPECT_EQ(st.readBytes(u"config.ini"_qs), before);
}

// A plain stored AbCd passes as the current password and is replaced by a hash. The rewrite keeps
// the comment line and key order but ends every line with CRLF.
TEST_F(PasswordChange, PlainStoredValueIsReplacedByItsHash) {
  st.writeCp949(u"config.ini"_qs, u"; 지점 설정\n[지점]\nPassword=AbCd\nVOREL_CODE=K1\n"_qs);
  auto frm = open();
  fill(u"AbCd"_qs, u"5678"_qs, u"5678"_qs);
  boxes.answers = {true};
  QTest::mouseClick(change, Qt::LeftButton);
  EXPECT_EQ(boxes.texts(), (QStringList{kQuestion, kChanged}));
  EXPECT_TRUE(station::IsHashedPassword(stored()));
  EXPECT_TRUE(station::PasswordMatches(u"5678"_qs, stored()));
  const QString text = station::cp949::Decode(st.readBytes(u"config.ini"_qs));
  EXPECT_TRUE(text.startsWith(u"; 지점 설정\r\n[지점]\r\nPassword=pbkdf2-sha256$"_qs));
  EXPECT_TRUE(text.endsWith(u"\r\nVOREL_CODE=K1\r\n"_qs));

  // The next change asks for the current password against the stored hash.
  boxes.boxes.clear();
  frm = open();
  fill(u"AbCd"_qs, u"1111"_qs, u"1111"_qs);
  QTest::mouseClick(change, Qt::LeftButton);
  // The old plain password no longer passes. Boxes are not cleared before the next click, so the
  // expected list keeps this warning first.
  EXPECT_EQ(boxes.texts(), QStringList{kWrongCurrent});
  fill(u"5678"_qs, u"1111"_qs, u"1111"_qs);
  boxes.answers = {true};
  QTest::mouseClick(change, Qt::LeftButton);
  EXPECT_EQ(boxes.texts(), (QStringList{kWrongCurrent, kQuestion, kChanged}));
  EXPECT_TRUE(station::PasswordMatches(u"1111"_qs, stored()));
}

// Return in the first two fields only moves focus on; Return in the confirmation field starts the
// change.
TEST_F(PasswordChange, EnterMovesOnUntilTheConfirmationField) {
  st.writeConfigIni({{u"Password"_qs, u"AbCd"_qs}});
  auto frm = open();
  current->setFocus();
  QTest::keyClicks(current, u"AbCd"_qs);
  QTest::keyClick(current, Qt::Key_Return);
  EXPECT_EQ(frm->focusWidget(), fresh);
  QTest::keyClicks(fresh, u"4321"_qs);
  QTest::keyClick(fresh, Qt::Key_Return);
  EXPECT_EQ(frm->focusWidget(), confirm);
  EXPECT_TRUE(boxes.boxes.isEmpty());
  QTest::keyClicks(confirm, u"4321"_qs);
  boxes.answers = {true};
  QTest::keyClick(confirm, Qt::Key_Return);
  EXPECT_EQ(boxes.texts(), (QStringList{kQuestion, kChanged}));
  EXPECT_TRUE(station::PasswordMatches(u"4321"_qs, stored()));
}

// With no config.ini, an empty current password is allowed. After Yes, the failed write shows as a
// second, Error box naming the path, and the window stays open.
TEST_F(PasswordChange, UnwritableConfigIniIsReportedAndTheWindowStays) {
  auto frm = open();
  // The station folder goes away while the window is open, so config.ini cannot be written.
  ASSERT_TRUE(QDir(st.path()).removeRecursively());
  fill(QString(), u"1234"_qs, u"1234"_qs);
  boxes.answers = {true};
  QTest::mouseClick(change, Qt::LeftButton);
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_EQ(boxes.boxes[1].kind, Kind::Error);
  EXPECT_EQ(boxes.boxes[1].text, u"Unable to write to "_qs + st.root().configIni());
  EXPECT_TRUE(frm->isVisible());
}

// Escape in a field and the Button2 click both close the window, and neither creates config.ini.
TEST_F(PasswordChange, EscapeAndCancelClose) {
  auto frm = open();
  QTest::keyClick(fresh, Qt::Key_Escape);
  EXPECT_FALSE(frm->isVisible());
  frm = open();
  QTest::mouseClick(frm->findChild<QPushButton*>(u"Button2"_qs), Qt::LeftButton);
  EXPECT_FALSE(frm->isVisible());
  EXPECT_FALSE(QFile::exists(st.root().configIni()));
}

}  // namespace
