/*
 * Drives the manual window TFlowfrm and the about box TAboutFrm over a temporary station, with
 * each message box captured in RecordingMessageBoxes so tests can check its kind and text. The
 * manual comes from readme.txt written as CP949 and must show read-only. An empty file opens an
 * empty window, and a missing file gives one warning and a rejected dialog. The about box shows
 * two version captions and the splash picture, reports an unreadable picture as an error, and
 * closes on a click or on Escape.
 */
#include "FlowSrc.h"
#include "aboutsrc.h"
#include "picture_label.h"
#include "recording_message_boxes.h"
#include "shell_test_support.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

// Each test gets a fresh station directory and an empty box record.
class HelpAndAbout : public ::testing::Test {
 protected:
  TempStation st;
  RecordingMessageBoxes boxes;
};

TEST_F(HelpAndAbout, HelpShowsTheManualReadOnly) {
  st.writeCp949(u"readme.txt"_qs, u"켈마르 펌뱅킹 사용설명서\n\n1. 자료송,수신\n"_qs);
  TFlowfrm frm(st.root(), boxes);
  frm.show();
  EXPECT_EQ(frm.windowTitle(), u"켈마르펌뱅킹 사용설명서"_qs);
  auto* memo = frm.findChild<QPlainTextEdit*>(u"Memo1"_qs);
  EXPECT_EQ(memo->toPlainText(), u"켈마르 펌뱅킹 사용설명서\n\n1. 자료송,수신\n"_qs);
  memo->setFocus();
  // Typing and Delete must leave the text as loaded, which shows the memo takes no edits.
  QTest::keyClicks(memo, u"xyz"_qs);
  QTest::keyClick(memo, Qt::Key_Delete);
  EXPECT_EQ(memo->toPlainText(), u"켈마르 펌뱅킹 사용설명서\n\n1. 자료송,수신\n"_qs);
  EXPECT_TRUE(boxes.boxes.isEmpty());
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_FALSE(frm.isVisible());
}

TEST_F(HelpAndAbout, EmptyManualOpensAnEmptyWindow) {
  st.writeBytes(u"readme.txt"_qs, QByteArray());
  TFlowfrm frm(st.root(), boxes);
  frm.show();
  // The pause gives queued work a chance to close the window, so an empty file must not count as
  // missing.
  QTest::qWait(50);
  EXPECT_TRUE(frm.isVisible());
  EXPECT_TRUE(frm.findChild<QPlainTextEdit*>(u"Memo1"_qs)->toPlainText().isEmpty());
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(HelpAndAbout, MissingManualWarnsAndCloses) {
  TFlowfrm frm(st.root(), boxes);
  // exec() returns Rejected with no click, so the window ends by itself after warning.
  EXPECT_EQ(frm.exec(), QDialog::Rejected);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Warning);
  // The warning names the full path the window looked for, not just the file name.
  EXPECT_EQ(boxes.boxes[0].text, st.path(u"readme.txt"_qs) + u" 파일을 찾을수 없습니다."_qs);
}

TEST_F(HelpAndAbout, AboutBoxShowsBothVersionsAndThePicture) {
  shelltest::WritePicture(st, u"splash.jpg"_qs);
  TAboutFrm frm(st.root(), boxes);
  frm.show();
  EXPECT_EQ(frm.windowTitle(), u"도람켈마르 펌뱅킹 V0.1"_qs);
  // Title and panel carry different version captions, and the panel caption starts with a space.
  EXPECT_EQ(frm.findChild<QLabel*>(u"Panel1"_qs)->text(), u" 도람켈마르 펌뱅킹 V0.5"_qs);
  auto* picture = frm.findChild<shell::PictureLabel*>(u"Image1"_qs);
  EXPECT_FALSE(picture->pixmap().isNull());
  EXPECT_TRUE(boxes.boxes.isEmpty());
  QTest::mouseClick(picture, Qt::LeftButton);
  EXPECT_FALSE(frm.isVisible());
}

TEST_F(HelpAndAbout, AboutBoxWithoutPictureReportsItAndStillCloses) {
  st.writeBytes(u"splash.jpg"_qs, QByteArrayLiteral("not a picture"));
  TAboutFrm frm(st.root(), boxes);
  frm.show();
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].kind, Kind::Error);
  EXPECT_TRUE(boxes.boxes[0].text.contains(u"splash.jpg"_qs));
  // The error box does not close the about box; Escape still does.
  EXPECT_TRUE(frm.isVisible());
  QTest::keyClick(&frm, Qt::Key_Escape);
  EXPECT_FALSE(frm.isVisible());
}

}  // namespace
