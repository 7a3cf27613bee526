// 통신환경설정: the address is checked as kelmar-station init checks it and only its two keys
// change.
#include "linkcfg/link_settings_window.h"
#include "recording_message_boxes.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QLineEdit>

namespace {

TEST(LinkCfgWindow, RefusesAPortInTheHostAndKeepsEveryOtherByte) {
  TempStation st;
  // CRLF lines and a trailing comment line, so the byte comparison shows that nothing else
  // changes.
  const QByteArray before = "[TCP/IP]\r\nIp Address=10.0.0.1\r\nPort No=7001\r\n; note\r\n";
  st.writeBytes(u"com_cfg.ini"_qs, before);
  RecordingMessageBoxes boxes;
  linkcfg::TLinkCfgFrm window(st.root(), boxes);
  auto* host = window.findChild<QLineEdit*>(u"Edit1"_qs);
  auto* port = window.findChild<QLineEdit*>(u"Edit2"_qs);
  EXPECT_EQ(host->text(), u"10.0.0.1"_qs);
  // A host with :port in it is refused, and the file stays the same byte for byte.
  host->setText(u"10.0.0.2:7002"_qs);
  EXPECT_FALSE(window.BitBtn1Click());
  EXPECT_EQ(st.readBytes(u"com_cfg.ini"_qs), before);
  host->setText(u"10.0.0.2"_qs);
  port->setText(u"7002"_qs);
  // With host and port in their own fields only the two values change. The section, key names,
  // comment and line endings stay as they were.
  ASSERT_TRUE(window.BitBtn1Click()) << boxes.texts().join(u'\n').toStdString();
  EXPECT_EQ(st.readBytes(u"com_cfg.ini"_qs),
            "[TCP/IP]\r\nIp Address=10.0.0.2\r\nPort No=7002\r\n; note\r\n");
}

}  // namespace
