// Pictures far larger than the screen: each is stretched to the area its window gives it, and no
// window grows for it.
#include "Mainsrc.h"
#include "Splashsrc.h"
#include "aboutsrc.h"
#include "recording_message_boxes.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

// Two 4000x3000 JPEGs are saved under the names the windows load before the splash, about and main
// windows are shown.
TEST(Pictures, StretchToTheirWindowAndNeverSetItsSize) {
  TempStation st;
  RecordingMessageBoxes boxes;
  QImage big(4000, 3000, QImage::Format_RGB32);
  big.fill(QColor(0, 64, 128));
  for (const char* name : {"splash.jpg", "kelmar-title.jpg"})
    ASSERT_TRUE(big.save(st.path(QString::fromLatin1(name)), "JPG"));

  TSplashfrm splash(st.root(), boxes);
  splash.show();
  TAboutFrm about(st.root(), boxes);
  about.show();
  TMainfrm main(st.root(), boxes);
  main.show();
  QTest::qWait(50);  // the layouts settle after the pictures are in
  // If any box was shown, the test fails and prints the box texts.
  ASSERT_TRUE(boxes.boxes.isEmpty()) << boxes.texts().join(u'\n').toStdString();

  const QSize screen = main.screen()->availableGeometry().size();
  // Splash and about keep their fixed 454 by 305 size. Each picture label scales its pixmap to the
  // full width and stays shorter than the window.
  for (QWidget* window : {static_cast<QWidget*>(&splash), static_cast<QWidget*>(&about)}) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_EQ(window->size(), QSize(454, 305));
    auto* picture = window->findChild<QLabel*>(u"Image1"_qs);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_TRUE(picture->hasScaledContents());
    EXPECT_LT(picture->height(), 305);
    EXPECT_EQ(picture->width(), 454);
  }
  // The main window's minimum size hint and its actual size both have to fit the screen's
  // available area.
  EXPECT_LE(main.minimumSizeHint().width(), screen.width());
  EXPECT_LE(main.minimumSizeHint().height(), screen.height());
  EXPECT_LE(main.width(), screen.width());
  EXPECT_LE(main.height(), screen.height());
  EXPECT_FALSE(main.findChild<QLabel*>(u"Image1"_qs)->pixmap().isNull());
}

}  // namespace
