// The link window first shown over a station folder whose settings or database are missing,
// empty, garbage or unreadable: the system's message, never a crash.
#include "clock.h"
#include "file_state.h"
#include "link_settings.h"
#include "recording_message_boxes.h"
#include "temp_station.h"
#include "window/tmainfrm.h"
#include "window/tmsgboxfrm.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using Kind = RecordingMessageBoxes::Kind;

namespace {

QByteArray Garbage() {
  static constexpr char kStart[] = "\x89\x00\xff\xfe[TCP/IP\r\nPort No=\x81";
  QByteArray bytes(kStart, sizeof kStart - 1);
  bytes += QByteArray(5000, '\xb0');
  return bytes;
}

struct BrokenFile {
  const char* file;  // below the station folder; "db" for the database file
  FileState state;
  Kind kind;     // of the one box the first show gives
  QString text;  // the start of its text; empty for the box that names the file
};

void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.file << ' ' << StateName(c.state); }

// "config_ini_unreadable": the unprivileged run picks its cases by this name.
std::string CaseName(const ::testing::TestParamInfo<BrokenFile>& info) {
  std::string name = std::string(info.param.file) + '_' + StateName(info.param.state);
  for (char& ch : name)
    if (ch == '.') ch = '_';
  return name;
}

class LinkStationFiles : public ::testing::TestWithParam<BrokenFile> {
 protected:
  void SetUp() override {
    station.writeConfigIni({{u"VOREL_CODE"_qs, u"AB12"_qs},
                            {u"VOREL_PASS"_qs, u"pw"_qs},
                            {u"은행코드"_qs, u"0880"_qs},
                            {u"도람구분"_qs, u"1"_qs}});
    station.writeComCfgIni(u"127.0.0.1"_qs, u"29998"_qs);
    station.createDatabase(u"files-test-setup"_qs);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<vanlink::TMsgBoxFrm*>(w)) delete w;
  }

  // The unreadable cases run as an unprivileged user (see CMakeLists.txt beside): root reads
  // every file whatever its mode says.
  void Break(const BrokenFile& c) {
    const QString name =
        QString::fromLatin1(c.file) == u"db"_qs
            ? QDir(station.path()).relativeFilePath(station.root().defaultDatabaseFile())
            : QString::fromLatin1(c.file);
    switch (c.state) {
      case FileState::Missing:
        ASSERT_TRUE(QFile::remove(station.path(name)));
        return;
      case FileState::Empty:
        station.writeBytes(name, {});
        return;
      case FileState::Garbage:
        QFile::remove(station.path(name) + u"-wal"_qs);
        QFile::remove(station.path(name) + u"-shm"_qs);
        station.writeBytes(name, Garbage());
        return;
      case FileState::Unreadable:
        ASSERT_NE(geteuid(), 0u) << "an unreadable file is read by root all the same";
        ASSERT_TRUE(QFile::setPermissions(station.path(name), QFileDevice::WriteOwner));
        return;
    }
  }

  TempStation station;
  RecordingMessageBoxes boxes;
  station::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
};

TEST_P(LinkStationFiles, FirstShowGivesTheSystemsMessage) {
  const BrokenFile& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Break(c));
  {
    vanlink::TMainFrm frm(station.root(), boxes, clock);
    frm.show();
    QTest::qWait(20);
    // The window stays usable: a connection attempt with what could be read fails politely.
    if (c.kind != Kind::Error) frm.findChild<QPushButton*>(u"FlatButton1"_qs)->click();
  }
  ASSERT_FALSE(boxes.boxes.isEmpty());
  EXPECT_EQ(boxes.boxes[0].kind, c.kind);
  const QString start =
      c.text.isEmpty() ? station.path(QString::fromLatin1(c.file)) + u" 파일을 읽을 수 없습니다."_qs
                       : c.text;
  EXPECT_TRUE(boxes.boxes[0].text.startsWith(start)) << boxes.boxes[0].text.toStdString();
}

const QString kUnreadable = QString::fromUtf8(station::kUnreadableIniText);
const QString kDatabase = u"데이타베이스를 열 수 없습니다. ["_qs;
const QString kNamed;

INSTANTIATE_TEST_SUITE_P(
    Files, LinkStationFiles,
    ::testing::Values(BrokenFile{"config.ini", FileState::Missing, Kind::Information, kUnreadable},
                      BrokenFile{"config.ini", FileState::Empty, Kind::Information, kUnreadable},
                      BrokenFile{"config.ini", FileState::Garbage, Kind::Information, kUnreadable},
                      BrokenFile{"config.ini", FileState::Unreadable, Kind::Warning, kNamed},
                      BrokenFile{"com_cfg.ini", FileState::Missing, Kind::Information, kUnreadable},
                      BrokenFile{"com_cfg.ini", FileState::Empty, Kind::Information, kUnreadable},
                      BrokenFile{"com_cfg.ini", FileState::Garbage, Kind::Information, kUnreadable},
                      BrokenFile{"com_cfg.ini", FileState::Unreadable, Kind::Warning, kNamed},
                      BrokenFile{"db", FileState::Missing, Kind::Error, kDatabase},
                      BrokenFile{"db", FileState::Garbage, Kind::Error, kDatabase},
                      BrokenFile{"db", FileState::Unreadable, Kind::Error, kDatabase}),
    CaseName);

}  // namespace
