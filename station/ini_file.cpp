/*
 * Reads and edits INI settings files over their raw CP949 bytes. IniFile::read sorts a file into
 * read, missing, unreadable or saved as UTF-8 before any of its bytes are used. value and setValue
 * walk the same line split, section test and key test, so a value setValue writes is what value
 * reads back. The text helpers at the end encode names and values to CP949 going in and decode
 * them coming out, and the writers refuse any file that read found unusable.
 */
#include "ini_file.h"

#include "cp949.h"
#include "no_follow.h"
#include "station_access.h"

#include <unistd.h>
#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <vector>

namespace station {
namespace {

// Byte offsets into the file's content; [begin, end) excludes the line end, so replacing that
// range keeps the line's own CR LF or LF.
struct Line {
  qsizetype begin;      // first byte of the line
  qsizetype end;        // one past the last byte before the line end
  qsizetype next_line;  // first byte of the next line
};

// Empty content gives no lines, and a final "\n" adds no empty line after it. Example: "a\r\nb"
// gives {0,1,3} and {3,4,4}.
std::vector<Line> SplitLines(const QByteArray& content) {
  std::vector<Line> lines;
  qsizetype pos = 0;
  while (pos < content.size()) {
    qsizetype nl = content.indexOf('\n', pos);
    const qsizetype next = nl < 0 ? content.size() : nl + 1;
    qsizetype end = nl < 0 ? content.size() : nl;
    // With no LF left, a CR at the very end of the file is also taken as the line end.
    if (end > pos && content.at(end - 1) == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && IsBlank(text.at(b))) ++b;
  while (e > b && IsBlank(text.at(e - 1))) --e;
  return text.sliced(b, e - b);
}

// Only ASCII A to Z fold; every other byte must match exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (AsciiLower(a.at(i)) != AsciiLower(b.at(i))) return false;
  return true;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QByteArrayView> SectionName(QByteArrayView line) {
  const QByteArrayView t = trimmed(line);
  // A "[" with no "]" is not a section, and text after the "]" is ignored: "[kelmarfb] ; x" names
  // kelmarfb, and "[]" names the empty section.
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return std::nullopt;
  return trimmed(t.sliced(1, close - 1));
}

struct KeyLine {
  QByteArrayView key;
  QByteArrayView value;
};

bool EnclosedInQuotes(QByteArrayView value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

std::optional<KeyLine> KeyLineOf(QByteArrayView line) {
  const QByteArrayView t = trimmed(line);
  // The ';' test comes after trimming, so an indented comment is passed over too; a line with no
  // '=' or starting with '=' is not a key.
  if (t.isEmpty() || t.front() == ';') return std::nullopt;
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return std::nullopt;
  QByteArrayView value = trimmed(t.sliced(eq + 1));
  // Only one pair comes off: a stored value of two double quotes, x, and two double quotes reads
  // as x inside one pair.
  if (EnclosedInQuotes(value)) value = value.sliced(1, value.size() - 2);
  return KeyLine{trimmed(t.first(eq)), value};
}

// The form of a value on its line that reads back as the value itself.
QByteArray StoredValue(QByteArrayView value) {
  // Example: " a" is stored with double quotes around it and reads back as " a"; a value already
  // inside quotes gains one more pair. An empty value is written bare.
  const bool changedByReading =
      !value.isEmpty() &&
      (IsBlank(value.front()) || IsBlank(value.back()) || EnclosedInQuotes(value));
  if (!changedByReading) return value.toByteArray();
  return '"' + value.toByteArray() + '"';
}

// Hangul syllables, Hangul Jamo and Hangul compatibility Jamo.
bool IsHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F);
}

QByteArrayView LineText(const QByteArray& content, const Line& l) {
  return QByteArrayView(content).sliced(l.begin, l.end - l.begin);
}

// The first line end in the file decides; a file with no LF at all gets CR LF.
QByteArray LineEndOf(const QByteArray& content) {
  const qsizetype nl = content.indexOf('\n');
  if (nl > 0 && content.at(nl - 1) == '\r') return QByteArrayLiteral("\r\n");
  if (nl >= 0) return QByteArrayLiteral("\n");
  return QByteArrayLiteral("\r\n");
}

// What the last line needs before a line is added after it: the file's line end when it has none,
// the LF that completes a lone CR, which reading takes for its line end at the end of the file.
QByteArray MissingLastLineEnd(const QByteArray& content, const QByteArray& eol) {
  // Example: for "a=1\r" only "\n" is added, completing the CR; for "a=1" the file's eol is added.
  if (content.isEmpty() || content.endsWith('\n')) return QByteArray();
  return content.endsWith('\r') ? QByteArrayLiteral("\n") : eol;
}

}  // namespace

IniRead IniFile::read(const QString& path) {
  IniRead result;
  // Only a file that is really absent stands for the defaults; one behind a folder this user may
  // not enter is unreadable, and the user is told why.
  const PathReach reach = ReachPath(path);
  // The result keeps its default state, Missing, with an empty IniFile.
  if (reach.reach == Reach::Missing) return result;
  if (reach.reach == Reach::Denied) {
    result.state = IniRead::State::Unreadable;
    result.reason = DeniedText(path);
    return result;
  }
  // Whoever may write in the station folder could point a link at a file only this user may read.
  if (QFileInfo(path).isSymLink()) {
    result.state = IniRead::State::Unreadable;
    result.reason = StationLinksText({path});
    return result;
  }
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // DeniedText is given only when the open failed and access confirms EACCES; otherwise the reason
  // is Qt's own error text.
  if (!file.isOpen() || file.error() != QFileDevice::NoError) {
    result.state = IniRead::State::Unreadable;
    result.reason = file.error() == QFileDevice::OpenError &&
                            ::access(QFile::encodeName(path).constData(), R_OK) != 0 &&
                            errno == EACCES
                        ? DeniedText(path)
                        : file.errorString();
    return result;
  }
  // Tested before the bytes are taken, so a UTF-8 file never reaches value or setValue.
  if (IsUtf8NotCp949(bytes)) {
    result.state = IniRead::State::Utf8;
    return result;
  }
  result.state = IniRead::State::Read;
  result.ini = IniFile(std::move(bytes));
  return result;
}

std::optional<IniFile> IniFile::load(const QString& path) {
  QFile file(path);
  // Unlike read, no link, permission or UTF-8 check: any open failure is nullopt and the bytes are
  // used as they are.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return IniFile(file.readAll());
}

std::optional<QByteArray> IniFile::value(QByteArrayView section, QByteArrayView key) const {
  bool inSection = false;
  // Every same-named section is searched in file order, and lines before the first section header
  // never match.
  for (const Line& l : SplitLines(content_)) {
    const QByteArrayView text = LineText(content_, l);
    if (auto name = SectionName(text)) {
      inSection = SameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (auto kv = KeyLineOf(text); kv && SameName(kv->key, key)) return kv->value.toByteArray();
  }
  return std::nullopt;
}

// Only the first section of that name is edited. A key that matches is rewritten under the name
// given here, and a new key goes after the section's last non-blank line, ahead of any blank lines
// before the next section.
void IniFile::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
  const QByteArray eol = LineEndOf(content_);
  const QByteArray newLine = key.toByteArray() + '=' + StoredValue(value);
  const std::vector<Line> lines = SplitLines(content_);

  bool inSection = false;
  std::optional<qsizetype> insertAt;  // after the last non-blank line of the section
  for (const Line& l : lines) {
    const QByteArrayView text = LineText(content_, l);
    if (auto name = SectionName(text)) {
      // Stops at the next section, so a key that exists only in a later duplicate section stays as
      // it is; the new line in the first section is then the one value finds first.
      if (inSection) break;
      inSection = SameName(*name, section);
      if (inSection) insertAt = l.next_line;
      continue;
    }
    if (!inSection) continue;
    if (auto kv = KeyLineOf(text); kv && SameName(kv->key, key)) {
      content_.replace(l.begin, l.end - l.begin, newLine);
      return;
    }
    if (!trimmed(text).isEmpty()) insertAt = l.next_line;
  }

  if (insertAt) {
    QByteArray insertion = newLine + eol;
    // Only an insertion at the very end of the file can follow a last line that has no line end.
    if (*insertAt == content_.size()) insertion.prepend(MissingLastLineEnd(content_, eol));
    content_.insert(*insertAt, insertion);
    return;
  }
  // No such section: a new one is appended at the end of the file.
  content_.append(MissingLastLineEnd(content_, eol));
  content_.append('[' + section.toByteArray() + ']' + eol + newLine + eol);
}

bool IniFile::save(const QString& path, QString* error) const {
  return ReplaceFile(path, content_, error);
}

bool IsUtf8NotCp949(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  // Bytes that are not valid UTF-8 are never taken for UTF-8.
  if (utf8.hasError()) return false;
  if (bytes.startsWith("\xEF\xBB\xBF")) return true;
  bool hangul = false;
  for (const char32_t c : text.toStdU32String()) hangul = hangul || IsHangul(c);
  // Plain ASCII holds no Hangul and stays false; bytes that decode both ways are read as CP949.
  return hangul && !cp949::IsValid(bytes);
}

QString UnusableIniText(const QString& path, const IniRead& read) {
  switch (read.state) {
    case IniRead::State::Unreadable:
      return QStringLiteral(
                 "%1 파일을 읽을 수 없습니다. (%2)\n  종료 후 파일의 읽기 권한을 점검하세요!!!")
          .arg(path, read.reason);
    case IniRead::State::Utf8:
      return QStringLiteral(
                 "%1 파일이 UTF-8로 저장되어 있어 읽을 수 없습니다.\n  종료 후 파일을 한글 "
                 "완성형(CP949)으로 다시 저장하세요!!!")
          .arg(path);
    case IniRead::State::Read:
    case IniRead::State::Missing:
      break;
  }
  return QString();
}

QString ReadIniText(const QString& path, const QString& section, const QString& key,
                    const QString& defaultValue) {
  const IniRead read = IniFile::read(path);
  // Every state other than Read, a missing file included, silently gives the default.
  if (read.state != IniRead::State::Read) return defaultValue;
  const auto value = read.ini.value(cp949::Encode(section), cp949::Encode(key));
  return value ? cp949::Decode(*value) : defaultValue;
}

bool WriteIniText(const QString& path, const QString& section, const QString& key,
                  const QString& value, QString* error) {
  return WriteIniTexts(path, section, {{key, value}}, error);
}

bool WriteIniTexts(const QString& path, const QString& section,
                   const QList<std::pair<QString, QString>>& keys, QString* error) {
  IniRead current = IniFile::read(path);
  // Missing counts as usable: the empty IniFile gains the section through setValue, and save
  // creates the file.
  if (!current.usable()) {
    if (error) *error = UnusableIniText(path, current);
    return false;
  }
  for (const auto& [key, value] : keys)
    current.ini.setValue(cp949::Encode(section), cp949::Encode(key), cp949::Encode(value));
  return current.ini.save(path, error);
}

}  // namespace station
