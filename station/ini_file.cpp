#include "ini_file.h"

#include "cp949.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

namespace station {
namespace {

struct Line {
  qsizetype begin;     // first byte of the line
  qsizetype end;       // one past the last byte before the line end
  qsizetype nextLine;  // first byte of the next line
};

std::vector<Line> splitLines(const QByteArray& content) {
  std::vector<Line> lines;
  qsizetype pos = 0;
  while (pos < content.size()) {
    qsizetype nl = content.indexOf('\n', pos);
    const qsizetype next = nl < 0 ? content.size() : nl + 1;
    qsizetype end = nl < 0 ? content.size() : nl;
    if (end > pos && content.at(end - 1) == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && isBlank(text.at(b))) ++b;
  while (e > b && isBlank(text.at(e - 1))) --e;
  return text.sliced(b, e - b);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (asciiLower(a.at(i)) != asciiLower(b.at(i))) return false;
  return true;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
  const QByteArrayView t = trimmed(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return std::nullopt;
  return trimmed(t.sliced(1, close - 1));
}

struct KeyLine {
  QByteArrayView key;
  QByteArrayView value;
};

std::optional<KeyLine> keyLine(QByteArrayView line) {
  const QByteArrayView t = trimmed(line);
  if (t.isEmpty() || t.front() == ';') return std::nullopt;
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return std::nullopt;
  return KeyLine{trimmed(t.first(eq)), trimmed(t.sliced(eq + 1))};
}

QByteArrayView lineText(const QByteArray& content, const Line& l) {
  return QByteArrayView(content).sliced(l.begin, l.end - l.begin);
}

QByteArray lineEndOf(const QByteArray& content) {
  const qsizetype nl = content.indexOf('\n');
  if (nl > 0 && content.at(nl - 1) == '\r') return QByteArrayLiteral("\r\n");
  if (nl >= 0) return QByteArrayLiteral("\n");
  return QByteArrayLiteral("\r\n");
}

}  // namespace

std::optional<IniFile> IniFile::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return IniFile(file.readAll());
}

std::optional<QByteArray> IniFile::value(QByteArrayView section, QByteArrayView key) const {
  bool inSection = false;
  for (const Line& l : splitLines(content_)) {
    const QByteArrayView text = lineText(content_, l);
    if (auto name = sectionName(text)) {
      inSection = sameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (auto kv = keyLine(text); kv && sameName(kv->key, key)) return kv->value.toByteArray();
  }
  return std::nullopt;
}

void IniFile::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
  const QByteArray eol = lineEndOf(content_);
  const QByteArray newLine = key.toByteArray() + '=' + value.toByteArray();
  const std::vector<Line> lines = splitLines(content_);

  bool inSection = false;
  std::optional<qsizetype> insertAt;  // after the last non-blank line of the section
  for (const Line& l : lines) {
    const QByteArrayView text = lineText(content_, l);
    if (auto name = sectionName(text)) {
      if (inSection) break;
      inSection = sameName(*name, section);
      if (inSection) insertAt = l.nextLine;
      continue;
    }
    if (!inSection) continue;
    if (auto kv = keyLine(text); kv && sameName(kv->key, key)) {
      content_.replace(l.begin, l.end - l.begin, newLine);
      return;
    }
    if (!trimmed(text).isEmpty()) insertAt = l.nextLine;
  }

  if (insertAt) {
    QByteArray insertion = newLine + eol;
    // A section whose last line has no line end gets one before the new key.
    if (*insertAt == content_.size() && !content_.isEmpty() && !content_.endsWith('\n'))
      insertion.prepend(eol);
    content_.insert(*insertAt, insertion);
    return;
  }
  if (!content_.isEmpty() && !content_.endsWith('\n')) content_.append(eol);
  content_.append('[' + section.toByteArray() + ']' + eol + newLine + eol);
}

bool IniFile::save(const QString& path, QString* error) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content_) != content_.size() ||
      !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

QString readIniText(const QString& path, const QString& section, const QString& key,
                    const QString& defaultValue) {
  const auto ini = IniFile::load(path);
  if (!ini) return defaultValue;
  const auto value = ini->value(cp949::encode(section), cp949::encode(key));
  return value ? cp949::decode(*value) : defaultValue;
}

bool writeIniText(const QString& path, const QString& section, const QString& key,
                  const QString& value, QString* error) {
  IniFile ini = IniFile::load(path).value_or(IniFile());
  ini.setValue(cp949::encode(section), cp949::encode(key), cp949::encode(value));
  return ini.save(path, error);
}

}  // namespace station
