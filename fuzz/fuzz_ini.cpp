// The INI reader and writer over arbitrary bytes: reading any key never fails, a written key reads
// back, and writing keeps every byte outside the rewritten line. The file after each write must
// equal what a model of the writer's rules makes of the file before it, byte for byte. The model
// works on whole lines, not on offsets as the writer does, so the two fail differently.
#include "ini_file.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// Names as the station writes them, in the file's case or another; values that are stored as they
// are, in double quotes, or empty. Short names let the fuzzer reach both branches quickly.
constexpr Write kWrites[] = {
    {"\xC1\xF6\xC1\xA1", "VOREL_PASS", "fuzz"},
    {"\xC1\xF6\xC1\xA1", "\xC0\xBA\xC7\xE0\xC4\xDA\xB5\xE5", ""},
    {"tcp/ip", "port no", " 29998 "},
    {"a", "K", "\"q\""},
};

struct Line {
  QByteArray text;
  QByteArray end;  // "\r\n", "\n", a lone "\r" on the last line, or nothing on the last line
};

std::vector<Line> SplitLines(QByteArrayView file) {
  std::vector<Line> lines;
  while (!file.isEmpty()) {
    const qsizetype lf = file.indexOf('\n');
    QByteArrayView line = lf < 0 ? file : file.first(lf + 1);
    file = file.sliced(line.size());
    // A CR belongs to the line end before the LF and at the end of the file.
    const qsizetype endSize = line.endsWith("\r\n")                        ? 2
                              : line.endsWith('\n') || line.endsWith('\r') ? 1
                                                                           : 0;
    lines.push_back({line.chopped(endSize).toByteArray(), line.last(endSize).toByteArray()});
  }
  return lines;
}

QByteArray JoinLines(const std::vector<Line>& lines) {
  QByteArray file;
  for (const Line& l : lines) file += l.text + l.end;
  return file;
}

QByteArrayView TrimBlanks(QByteArrayView text) {
  while (text.startsWith(' ') || text.startsWith('\t')) text = text.sliced(1);
  while (text.endsWith(' ') || text.endsWith('\t')) text.chop(1);
  return text;
}

bool SameName(QByteArrayView a, QByteArrayView b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 'a' - 'A') : c; };
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// "[name]" with blanks anywhere around the name and anything after the first ']'.
std::optional<QByteArrayView> SectionOf(QByteArrayView text) {
  const QByteArrayView t = TrimBlanks(text);
  const qsizetype close = t.indexOf(']');
  if (!t.startsWith('[') || close < 0) return std::nullopt;
  return TrimBlanks(t.sliced(1, close - 1));
}

// "name=value" that is not a section nor a ';' comment, with a name before the first '='.
std::optional<QByteArrayView> KeyOf(QByteArrayView text) {
  const QByteArrayView t = TrimBlanks(text);
  if (SectionOf(t) || t.startsWith(';') || t.indexOf('=') <= 0) return std::nullopt;
  return TrimBlanks(t.first(t.indexOf('=')));
}

bool IsBlank(QByteArrayView text) { return TrimBlanks(text).isEmpty(); }

// A value that reading would change (blanks at either end, enclosing quotes) goes in quotes.
QByteArray StoredLine(const Write& w) {
  const QByteArrayView v(w.value);
  const bool quoted =
      !v.isEmpty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' ||
                       v.back() == '\t' || (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
  return QByteArray(w.key) + '=' + (quoted ? '"' + QByteArray(w.value) + '"' : w.value);
}

// The file the writer must leave after writing w into file.
QByteArray ModelWrite(QByteArrayView file, const Write& w) {
  std::vector<Line> lines = SplitLines(file);
  // New lines take the line end of the file's first ended line; CR LF when it has none.
  QByteArray eol = "\r\n";
  for (const Line& l : lines)
    if (l.end.endsWith('\n')) {
      eol = l.end;
      break;
    }
  // A line that gets a line after it needs a line end: the file's one when it had none, the LF
  // that completes a lone CR (which ends a line only at the end of the file) when it had that.
  const auto endLine = [&](Line& l) {
    if (l.end.isEmpty()) l.end = eol;
    if (l.end == "\r") l.end = "\r\n";
  };
  const Line newLine{StoredLine(w), eol};

  // Only the first section of that name is looked at; lines before any section belong to none.
  std::size_t s = 0;
  while (s < lines.size() &&
         !(SectionOf(lines[s].text) && SameName(*SectionOf(lines[s].text), w.section)))
    ++s;
  if (s == lines.size()) {
    // A missing section is added at the end of the file, with the key under it.
    if (!lines.empty()) endLine(lines.back());
    lines.push_back({'[' + QByteArray(w.section) + ']', eol});
    lines.push_back(newLine);
    return JoinLines(lines);
  }
  std::size_t lastFilled = s;  // the section's last line that is not blank, the header at least
  for (std::size_t i = s + 1; i < lines.size() && !SectionOf(lines[i].text); ++i) {
    // The first key of that name has its text replaced; its line end stays.
    if (const auto key = KeyOf(lines[i].text); key && SameName(*key, w.key)) {
      lines[i].text = newLine.text;
      return JoinLines(lines);
    }
    if (!IsBlank(lines[i].text)) lastFilled = i;
  }
  // A missing key goes after the section's last filled line, before any blank lines that follow.
  endLine(lines[lastFilled]);
  lines.insert(lines.begin() + qsizetype(lastFilled) + 1, newLine);
  return JoinLines(lines);
}

[[noreturn]] void fail(const char* what, const Write& w, const QByteArray& expected,
                       const QByteArray& found) {
  std::fprintf(stderr, "%s after writing [%s] %s=%s\nexpected: %s\nfound:    %s\n", what, w.section,
               w.key, w.value, expected.toPercentEncoding(" []=;").constData(),
               found.toPercentEncoding(" []=;").constData());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const Write& w : kWrites) {
    station::IniFile ini(bytes);
    (void)ini.value(w.section, w.key);
    ini.setValue(w.section, w.key, w.value);
    const QByteArray expected = ModelWrite(bytes, w);
    if (ini.content() != expected) fail("file differs from the model", w, expected, ini.content());
    if (ini.value(w.section, w.key) != QByteArray(w.value))
      fail("value does not read back", w, w.value, ini.value(w.section, w.key).value_or("(none)"));
  }
  return 0;
}
