/*
 * Writes and reads the link test's report lines. Two tables map each step and result to a fixed
 * word and serve both directions. ParseLinkCheckLine reads back what FormatLinkCheckLine writes,
 * checking the first four fields one by one.
 */
#include "link_check_report.h"

#include <QStringList>
#include <array>
#include <utility>

namespace station {
namespace {

constexpr std::array<std::pair<LinkCheckStep, QStringView>, 6> kStepWords{{
    {LinkCheckStep::Connect, u"connect"},
    {LinkCheckStep::Key, u"key"},
    {LinkCheckStep::Opening, u"opening"},
    {LinkCheckStep::Clock, u"clock"},
    {LinkCheckStep::Close, u"close"},
    {LinkCheckStep::HelpDesk, u"help"},
}};

constexpr std::array<std::pair<LinkCheckResult, QStringView>, 3> kResultWords{{
    {LinkCheckResult::Ok, u"OK"},
    {LinkCheckResult::Fail, u"FAIL"},
    {LinkCheckResult::Info, u"INFO"},
}};

template <typename Value, std::size_t N>
std::optional<Value> ValueOf(const std::array<std::pair<Value, QStringView>, N>& words,
                             QStringView word) {
  // A linear search; a word that is not in the table gives no value, so an unknown step or result
  // rejects the whole line.
  for (const auto& [value, text] : words)
    if (text == word) return value;
  return std::nullopt;
}

template <typename Value, std::size_t N>
QStringView WordOf(const std::array<std::pair<Value, QStringView>, N>& words, Value value) {
  for (const auto& [each, text] : words)
    if (each == value) return text;
  return {};
}

}  // namespace

QString FormatLinkCheckLine(const LinkCheckLine& line) {
  // The text is one line: a reader splits the report at line ends.
  QString text = line.text;
  text.replace(u'\n', u' ');
  // For example, Opening, Fail, 09:12:03, 41 ms and the text x give "opening FAIL 09:12:03 41 x";
  // the blank before the text is written even when the text is empty, so the line still has five
  // fields.
  return QStringLiteral("%1 %2 %3 %4 %5")
      .arg(WordOf(kStepWords, line.step), WordOf(kResultWords, line.result),
           line.at.toString(u"HH:mm:ss"), QString::number(line.elapsed_ms), text);
}

std::optional<LinkCheckLine> ParseLinkCheckLine(QStringView line) {
  while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
  // Fields are split at each single blank, so two blanks in a row make an empty field, which fails
  // the checks on the first four fields.
  const QList<QStringView> fields = line.split(u' ');
  if (fields.size() < 5) return std::nullopt;
  const auto step = ValueOf(kStepWords, fields[0]);
  const auto result = ValueOf(kResultWords, fields[1]);
  const QTime at = QTime::fromString(fields[2].toString(), u"HH:mm:ss");
  bool number = false;
  const qint64 elapsed = fields[3].toLongLong(&number);
  if (!step || !result || !at.isValid() || !number || elapsed < 0) return std::nullopt;
  // The text is everything after the fourth blank, blanks of its own kept.
  qsizetype start = 0;
  // Each of the first four fields counts with its blank: for "opening FAIL 09:12:03 41 x", start
  // is 8+5+9+3 = 25, the offset of x.
  for (int i = 0; i < 4; ++i) start += fields[i].size() + 1;
  return LinkCheckLine{*step, *result, at, elapsed, line.mid(start).toString()};
}

QString LinkCheckStepName(LinkCheckStep step) {
  switch (step) {
    case LinkCheckStep::Connect:
      return QStringLiteral("접속");
    case LinkCheckStep::Key:
      return QStringLiteral("세션키 교환");
    case LinkCheckStep::Opening:
      return QStringLiteral("업무개시");
    case LinkCheckStep::Clock:
      return QStringLiteral("시각");
    case LinkCheckStep::Close:
      return QStringLiteral("연결 종료");
    case LinkCheckStep::HelpDesk:
      return QStringLiteral("VAN 고객센터 안내");
  }
  // Reached only for a value outside the enum.
  return {};
}

}  // namespace station
