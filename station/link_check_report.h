#pragma once

#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

// The link test's report: `vanlink --check-link` writes one line per step on its standard output,
// and kelmar-station check and the link test window read them as they come. The first four fields
// are fixed words, so a reader never depends on the Korean text after them:
//   STEP RESULT HH:mm:ss MILLISECONDS TEXT
// for example "opening FAIL 09:12:03 41 업무개시를 거절했습니다 (응답코드 11) ...".
namespace station {

// The command-line option of vanlink that runs the link test.
inline constexpr char kCheckLinkOption[] = "--check-link";

enum class LinkCheckStep {
  Connect,   // connect: the TCP connection to com_cfg.ini's address
  Key,       // key: the session key frame and the host's "OK"
  Opening,   // opening: 업무개시 with the station's VAN code and password
  Clock,     // clock: the host's time in its reply against this computer's
  Close,     // close: the connection ended by the station
  HelpDesk,  // help: what to tell the VAN's help desk about the step that failed
};

enum class LinkCheckResult { Ok, Fail, Info };

struct LinkCheckLine {
  LinkCheckStep step = LinkCheckStep::Connect;
  LinkCheckResult result = LinkCheckResult::Ok;
  QTime at;               // when the step ended
  qint64 elapsed_ms = 0;  // how long it took
  QString text;
};

QString FormatLinkCheckLine(const LinkCheckLine& line);

// No value for a line that is not a report line (anything else the program may print).
std::optional<LinkCheckLine> ParseLinkCheckLine(QStringView line);

// The step as the clerk reads it: 접속, 세션키 교환, 업무개시, 시각, 연결 종료, VAN 고객센터 안내.
QString LinkCheckStepName(LinkCheckStep step);

}  // namespace station
