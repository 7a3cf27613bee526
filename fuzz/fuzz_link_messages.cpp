// The link program's handlers of decrypted messages, for every awaited reply 0 to 13. Each input
// is sealed by the VAN host's side of the cipher with the session key the station's library made,
// so the session opens it and its handler reads the text as it would a host's message.
//
// Input: the first byte chooses the awaited reply (modulo 14); the rest is one or more message
// texts separated by the byte FF (never part of CP949 text), delivered in order, each as one frame
// of one read event. With awaited reply 1 the texts are handed over as they stand, as the key reply
// is not sealed.
#include "cipher_fixture.h"
#include "clock.h"
#include "link_session.h"
#include "link_session_access.h"
#include "recording_link_ui.h"
#include "recording_message_boxes.h"
#include "temp_station.h"
#include "van_host_cipher.h"

#include <dlfcn.h>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using vanlink::LinkSessionTestAccess;

namespace {

constexpr int kAwaitedReplies = 14;

struct SealingStation {
  SealingStation() {
    station.writeConfigIni({{QStringLiteral("VOREL_CODE"), QStringLiteral("AB12")},
                            {QStringLiteral("VOREL_PASS"), QStringLiteral("pass1234")},
                            {QStringLiteral("은행코드"), QStringLiteral("0880")},
                            {QStringLiteral("도람구분"), QStringLiteral("1")}});
    station.writeComCfgIni(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    for (const char* folder : {"send/.keep", "recv/.keep", "temp/.keep"})
      station.writeBytes(QString::fromLatin1(folder), {});
    station.createDatabase(QStringLiteral("fuzz-setup"));
    QString private_key;
    InstallCipher(station, &private_key);
    // The session binds the library anew for every call; held open here, it stays mapped, so a
    // fuzzing build's coverage counters inside it outlive each unload.
    const QString library = station.path(QString::fromLatin1(vanlink::kCipherLibraryFile));
    if (dlopen(QFile::encodeName(library).constData(), RTLD_NOW) == nullptr) std::abort();

    const vanlink::CipherLibrary cipher(library);
    if (cipher.MakeSessionKey(session_key, wrapped_key).result <= 0) std::abort();
    const auto host_key =
        vanhost_cipher::HostKey::LoadPem(QFile::encodeName(private_key).toStdString());
    if (!host_key) std::abort();
    const auto unwrapped = host_key->Unwrap(
        std::string_view(wrapped_key.data(), strnlen(wrapped_key.data(), wrapped_key.size())));
    if (!unwrapped) std::abort();
    secret = *unwrapped;
  }

  TempStation station;
  vanlink::SessionKey session_key{};
  vanlink::WrappedKey wrapped_key{};
  vanhost_cipher::SessionSecret secret{};
};

SealingStation& Station() {
  static int argc = 1;
  static char name[] = "fuzz_link_messages";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static SealingStation station;
  return station;
}

// "D01040" and the sealed text, as the host frames a message.
QByteArray SealedFrame(vanhost_cipher::HostChannel& channel, QByteArrayView text) {
  vanhost_cipher::PlainMessage plain{};
  std::memcpy(plain.data(), text.data(), std::min<std::size_t>(text.size(), plain.size()));
  const vanhost_cipher::SealedMessage sealed = channel.SealForStation(plain);
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "D%05zu", sealed.size());
  return QByteArray(prefix, 6) + QByteArray(reinterpret_cast<const char*>(sealed.data()),
                                            static_cast<qsizetype>(sealed.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SealingStation& s = Station();
  RecordingLinkUi ui;
  RecordingMessageBoxes boxes;
  const station::ManualClock clock(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30)));
  vanlink::LinkSession session(s.station.root(), ui, boxes, clock);
  session.FormShow();
  LinkSessionTestAccess::session_key(session) = s.session_key;
  LinkSessionTestAccess::link_ready(session) = true;
  LinkSessionTestAccess::business_open(session) = true;
  LinkSessionTestAccess::awaited_reply(session) = data[0] % kAwaitedReplies;
  vanhost_cipher::HostChannel channel(s.secret);

  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  for (const QByteArrayView text : rest.split('\xFF')) {
    if (LinkSessionTestAccess::awaited_reply(session) == 1) {
      if (!text.isEmpty())
        session.HandleReadBytes(text.data(),
                                std::min<std::size_t>(text.size(), vanlink::kReadSize));
      continue;
    }
    const QByteArray frame = SealedFrame(channel, text);
    session.HandleReadBytes(frame.constData(), static_cast<std::size_t>(frame.size()));
  }
  return 0;
}
