#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace station {

struct IniRead;

// An INI file as the Windows profile functions read and write it, over the file's own bytes
// (CP949 here): section and key names match without regard to ASCII case, the first match wins,
// blanks around names and values are not part of them, one pair of double quotes enclosing a value
// is not part of it, lines starting with ';' and lines that are neither a section nor a key are
// passed over.
//
// Writing one key rewrites that one line (or adds it) and keeps every other byte of the file:
// sections, keys, comments, blank lines, order and the file's line ends. A value that reading
// would change (blanks at either end, or enclosing double quotes) is written inside double quotes.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(QByteArray content) : content_(std::move(content)) {}

  // The file as it is found; see IniRead.
  static IniRead read(const QString& path);
  // nullopt when the file does not exist or cannot be read.
  static std::optional<IniFile> load(const QString& path);

  std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
  void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

  // Replaces the file atomically: a sibling file is written and flushed, then renamed over it. A
  // link in the file's place is refused.
  bool save(const QString& path, QString* error = nullptr) const;

  const QByteArray& content() const { return content_; }

 private:
  QByteArray content_;
};

// A settings file as it was found. Only a missing file stands for the defaults; a file that exists
// but cannot be used is never read as empty nor written over, since outside tools keep keys in it
// that this system cannot restore.
struct IniRead {
  enum class State {
    Read,        // `ini` holds its bytes
    Missing,     // no such file
    Unreadable,  // it exists, but opening or reading it failed; `reason` says why
    Utf8,        // saved as UTF-8 (a Linux editor's default): its Hangul names would match nothing
  };
  State state = State::Missing;
  IniFile ini;
  QString reason;

  bool usable() const { return state == State::Read || state == State::Missing; }
};

// True for bytes that are valid UTF-8 and not CP949 and either start with the UTF-8 byte order mark
// or hold Hangul.
bool IsUtf8NotCp949(QByteArrayView bytes);

// What the clerk is told about a settings file that exists but cannot be used: its path, what is
// wrong and what to do. Empty for a file that was read or is missing.
QString UnusableIniText(const QString& path, const IniRead& read);

// Text helpers at the edge: names and values are converted to and from CP949.
QString ReadIniText(const QString& path, const QString& section, const QString& key,
                    const QString& defaultValue);
// Creates the file when it is missing; refuses to touch one that exists but cannot be used, with
// UnusableIniText in *error.
bool WriteIniText(const QString& path, const QString& section, const QString& key,
                  const QString& value, QString* error = nullptr);
// Several keys of one section in one atomic replacement of the file, on the same terms.
bool WriteIniTexts(const QString& path, const QString& section,
                   const QList<std::pair<QString, QString>>& keys, QString* error = nullptr);

}  // namespace station
