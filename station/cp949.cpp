#include "cp949.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace station::cp949 {
namespace {

// Opening a converter costs far more than most conversions (a status line, a log field): the
// process keeps one per direction, taken under its lock and put back to its initial state before
// every use. Not one per thread: a thread_local object with a destructor keeps a module library
// that holds this code loaded until its thread ends, and the shell unloads a module after each
// command.
class Converter {
 public:
  struct Use {
    std::unique_lock<std::mutex> lock;
    iconv_t cd;
  };

  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  Use take() {
    std::unique_lock lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return {std::move(lock), cd_};
  }

 private:
  std::mutex mutex_;
  iconv_t cd_;
};

Converter& FromCp949() {
  static Converter converter("UTF-8", "CP949");
  return converter;
}

Converter& ToCp949() {
  static Converter converter("CP949", "UTF-8");
  return converter;
}

// Runs one conversion over the whole input. On a byte sequence the converter cannot take, it
// writes `replacement` and steps over `skip` input bytes.
QByteArray convert(Converter& converter, QByteArrayView input, QByteArrayView replacement,
                   size_t skip) {
  QByteArray out;
  if (!converter.usable()) return out;
  const Converter::Use use = converter.take();
  const iconv_t cd = use.cd;
  out.reserve(input.size() * 2 + 8);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = static_cast<size_t>(input.size());
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut short at the end): replace and step over it.
    out.append(replacement.data(), replacement.size());
    const size_t step = std::min(skip, inLeft);
    in += step;
    inLeft -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

QString Decode(QByteArrayView bytes) {
  static const QByteArray replacement = QString(QChar::ReplacementCharacter).toUtf8();
  return QString::fromUtf8(convert(FromCp949(), bytes, replacement, 1));
}

bool IsValid(QByteArrayView bytes) {
  Converter& converter = FromCp949();
  if (!converter.usable()) return false;
  const Converter::Use use = converter.take();
  const iconv_t cd = use.cd;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = static_cast<size_t>(bytes.size());
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

QByteArray Encode(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  // On a character CP949 lacks, step over the whole UTF-8 sequence of that character.
  QByteArray out;
  Converter& converter = ToCp949();
  if (!converter.usable()) return out;
  const Converter::Use use = converter.take();
  const iconv_t cd = use.cd;
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = static_cast<size_t>(utf8.size());
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    out.append('?');
    size_t step = 1;
    const auto lead = static_cast<unsigned char>(*in);
    if (lead >= 0xF0)
      step = 4;
    else if (lead >= 0xE0)
      step = 3;
    else if (lead >= 0xC0)
      step = 2;
    step = std::min(step, inLeft);
    in += step;
    inLeft -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

QString TruncateToBytes(QStringView text, qsizetype maxBytes) {
  // CP949 has no shift state, so a text takes the sum of its characters' widths: most texts fit
  // whole and need one conversion, not one per character.
  if (Encode(text).size() <= maxBytes) return text.toString();
  qsizetype used = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    qsizetype next = end + 1;
    if (text.at(end).isHighSurrogate() && next < text.size()) ++next;
    const qsizetype width = Encode(text.mid(end, next - end)).size();
    if (used + width > maxBytes) break;
    used += width;
    end = next;
  }
  return text.left(end).toString();
}

}  // namespace station::cp949
