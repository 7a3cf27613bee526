/*
 * Appends tagged one-line records to a transcript file, showing control characters as dots; with
 * no path, open succeeds and every write is dropped.
 */
#include "transcript.h"

#include "message_fields.h"

namespace vanhost {

bool Transcript::open(const QString& path, QString* error) {
  if (path.isEmpty()) return true;
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (error) *error = file_.errorString();
    return false;
  }
  return true;
}

void Transcript::write(QByteArrayView tag, QByteArrayView text) {
  if (!file_.isOpen()) return;
  QByteArray line = tag.toByteArray();
  line += ' ';
  for (const char c : text) line += (static_cast<unsigned char>(c) < 0x20) ? '.' : c;
  line += '\n';
  file_.write(line);
  // Flushed after every line, so the file holds each record as soon as it is written.
  file_.flush();
}

QByteArray Transcript::Masked(const QByteArray& text) {
  QByteArray out = text;
  const QByteArray code = FieldAt(text, 0, 8);
  qsizetype end = 0;
  // Message 00800100 has its characters 64-73 starred, 30300100 has everything from 64 to its end
  // starred, and any other message is left unchanged.
  if (code == "00800100") end = 74;
  if (code == "30300100") end = text.size();
  for (qsizetype i = kBodyStart; i < qMin(end, out.size()); ++i) out[i] = '*';
  return out;
}

}  // namespace vanhost
