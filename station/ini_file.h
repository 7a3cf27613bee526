#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace station {

// An INI file as the Windows profile functions read and write it, over the file's own bytes
// (CP949 here): section and key names match without regard to ASCII case, the first match wins,
// blanks around names and values are not part of them, lines starting with ';' and lines that are
// neither a section nor a key are passed over.
//
// Writing one key rewrites that one line (or adds it) and keeps every other byte of the file:
// sections, keys, comments, blank lines, order and the file's line ends.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(QByteArray content) : content_(std::move(content)) {}

  // nullopt when the file does not exist or cannot be read.
  static std::optional<IniFile> load(const QString& path);

  std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
  void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

  // Replaces the file atomically: a sibling file is written and flushed, then renamed over it.
  bool save(const QString& path, QString* error = nullptr) const;

  const QByteArray& content() const { return content_; }

 private:
  QByteArray content_;
};

// Text helpers at the edge: names and values are converted to and from CP949.
QString readIniText(const QString& path, const QString& section, const QString& key,
                    const QString& defaultValue);
bool writeIniText(const QString& path, const QString& section, const QString& key,
                  const QString& value, QString* error = nullptr);

}  // namespace station
