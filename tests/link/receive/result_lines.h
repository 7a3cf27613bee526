/*
 * Builds fixed-width result-file lines for the tests. Line lays each field's bytes over a blank
 * line of the given width at the field's start position, and each layout function supplies one
 * record type's positions. File joins the lines with CRLF.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// Lines of the banks' result files in both layouts, built field by field at their positions.
namespace result_lines {

// Fields are written in list order over spaces, so a later field overwrites an earlier one where
// they overlap.
inline QByteArray Line(int width, const QList<std::pair<int, QByteArray>>& fields) {
  QByteArray line(width, ' ');
  for (const auto& [pos, text] : fields) line.replace(pos, text.size(), text);
  return line;
}

// Numbered layout ("도람구분" 1).
inline QByteArray NumberedHeader(const QByteArray& yymmdd, const QByteArray& trade_code,
                                 const QByteArray& institution7) {
  // Zero-based positions: record type 11 at 0-1, date at 4-9, trade code at 17-18 and institution
  // at 19-25; the rest stays blank.
  return Line(80, {{0, "11"}, {4, yymmdd}, {17, trade_code}, {19, institution7}});
}
inline QByteArray NumberedAccount(const QByteArray& account16, const QByteArray& amount12,
                                  const QByteArray& kind, const QByteArray& code) {
  // Account at 11-26, amount at 27-38, kind at 39 and result code at 40-41.
  return Line(80, {{0, "22"}, {11, account16}, {27, amount12}, {39, kind}, {40, code}});
}
inline QByteArray NumberedTrailer(const QByteArray& ok_cnt, const QByteArray& ok_amt,
                                  const QByteArray& notok_cnt, const QByteArray& notok_amt) {
  // Accepted count at 20-25, accepted amount at 26-37, refused count at 38-43 and refused amount
  // at 44-55.
  return Line(80, {{0, "33"}, {20, ok_cnt}, {26, ok_amt}, {38, notok_cnt}, {44, notok_amt}});
}

// Lettered layout (every other "도람구분").
inline QByteArray LetteredHeader(const QByteArray& institution8, const QByteArray& yymmdd) {
  // Institution at 3-10 and date at 13-18.
  return Line(80, {{0, "H"}, {3, institution8}, {13, yymmdd}});
}
inline QByteArray LetteredSecond(const QByteArray& trade_code) {
  // The trade code sits at 54-55 of the second line.
  return Line(80, {{0, "C"}, {54, trade_code}});
}
inline QByteArray LetteredAccount(const QByteArray& account15, const QByteArray& amount10,
                                  const QByteArray& flag, const QByteArray& code) {
  // Account at 13-27, amount at 34-43, a one-letter flag at 68 and the result code at 69-70.
  return Line(80, {{0, "D"}, {13, account15}, {34, amount10}, {68, flag}, {69, code}});
}
// Center accepted, member accepted, total refused.
inline QByteArray LetteredTrailer(const QByteArray& center_cnt, const QByteArray& center_amt,
                                  const QByteArray& member_cnt, const QByteArray& member_amt,
                                  const QByteArray& refused_cnt, const QByteArray& refused_amt) {
  return Line(80, {{0, "E"},
                   {27, center_cnt},
                   {33, center_amt},
                   {45, member_cnt},
                   {51, member_amt},
                   {63, refused_cnt},
                   {68, refused_amt}});
}

// Every line, the last one included, ends in CRLF.
inline QByteArray File(const QList<QByteArray>& lines) {
  QByteArray bytes;
  for (const QByteArray& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace result_lines
