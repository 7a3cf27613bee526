// The station's cipher library as the link program uses it, loaded from a station folder, against
// the VAN host's side of the cipher.

#include "cipher_fixture.h"
#include "loaded_cipher.h"
#include "van_host_cipher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

using vanhost_cipher::HostChannel;
using vanhost_cipher::HostKey;
using vanhost_cipher::PlainMessage;

// Lengths the library is expected to return: get_key's wrapped text, encrypt's sealed output, and
// the plain message size that encrypt takes.
constexpr int kWrappedLength = 344;
constexpr int kSealedLength = 1040;
constexpr int kPlainLength = 1024;

using SessionKey = std::array<unsigned char, 50>;
using Buffer = std::array<unsigned char, 1046>;

// Copies the text without its terminating zero into a zero-filled message; the text must fit the
// message, and an empty text gives an all-zero message.
PlainMessage Text(const char* text) {
  PlainMessage plain{};
  std::memcpy(plain.data(), text, std::strlen(text));
  return plain;
}

// The message buffer the link program hands over: text followed by zero bytes.
Buffer MessageBuffer(const PlainMessage& plain) {
  Buffer buffer{};
  std::copy(plain.begin(), plain.end(), buffer.begin());
  return buffer;
}

bool AllZero(const Buffer& buffer) {
  return std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0; });
}

// Reads eight session-key bytes from offset as a big-endian number: bytes 00 00 00 00 00 00 00 03
// give 3. Bytes 32 to 39 hold the send counter and 40 to 47 the receive counter, each advanced by
// one per accepted message in the tests below.
std::uint64_t CounterAt(const SessionKey& key, std::size_t offset) {
  std::uint64_t counter = 0;
  for (std::size_t i = 0; i < 8; ++i) counter = (counter << 8) | key[offset + i];
  return counter;
}
std::uint64_t SendCounter(const SessionKey& key) { return CounterAt(key, 32); }
std::uint64_t ReceiveCounter(const SessionKey& key) { return CounterAt(key, 40); }

class StationCipherTest : public ::testing::Test {
 protected:
  // InstallCipher puts the library into station_ and reports the private key's path; an ASSERT
  // failing here ends the test before its body runs.
  void SetUp() override {
    InstallCipher(station_, &private_key_path_);
    cipher_ = std::make_unique<LoadedCipher>(station_.path(QStringLiteral("libVRRsaSeed.so")));
    ASSERT_TRUE(cipher_->loaded());
    StartSession(&session_, &host_);
  }

  // A new session as the link program starts it: zero-filled buffers, the key, and the host's
  // channel under the secret it unwraps from the key frame text.
  void StartSession(SessionKey* session, std::unique_ptr<HostChannel>* host) {
    // Zero-filled as the link program does; the first test checks that both counters read 0 once
    // the key is made.
    session->fill(0);
    std::array<char, 512> wrapped{};
    // get_key fills the session and writes the wrapped secret as text ending after exactly 344
    // characters, inside the 512-byte buffer. An ASSERT failing in this helper only returns from
    // it, leaving *host unset.
    ASSERT_EQ(cipher_->get_key(session->data(), wrapped.data()), kWrappedLength);
    ASSERT_EQ(std::strlen(wrapped.data()), std::size_t(kWrappedLength));
    const auto hostKey = HostKey::LoadPem(QFile::encodeName(private_key_path_).toStdString());
    ASSERT_NE(hostKey, nullptr);
    const auto secret = hostKey->Unwrap(wrapped.data());
    ASSERT_TRUE(secret);
    // The unwrapped secret must equal the session's leading bytes, so station and host hold the
    // same secret.
    EXPECT_TRUE(std::equal(secret->begin(), secret->end(), session->begin()));
    *host = std::make_unique<HostChannel>(*secret);
  }

  Buffer Encrypt(const PlainMessage& plain) {
    const Buffer message = MessageBuffer(plain);
    Buffer out{};
    // EXPECT rather than ASSERT, so out is still returned when the length is wrong.
    EXPECT_EQ(cipher_->encrypt(session_.data(), message.data(), kPlainLength, out.data()),
              kSealedLength);
    return out;
  }

  // The payload buffer the link program hands over: the host's 1040 bytes, then zero bytes.
  Buffer FromHost(const PlainMessage& plain) {
    // The host seals under its own send counter, which must match the station's receive counter
    // for decrypt to accept it.
    const auto sealed = host_->SealForStation(plain);
    Buffer payload{};
    std::copy(sealed.begin(), sealed.end(), payload.begin());
    return payload;
  }

  int Decrypt(const Buffer& payload, Buffer* out) {
    // Filling with 0xa5 lets AllZero prove that a failing decrypt wiped the output rather than
    // leaving it untouched.
    out->fill(0xa5);
    // Passes the whole 1046-byte buffer; WrongLengthsFailWithZeroedOutput shows that 1040 itself
    // is refused.
    return cipher_->decrypt(session_.data(), payload.data(), int(payload.size()), out->data());
  }

  TempStation station_;
  QString private_key_path_;
  std::unique_ptr<LoadedCipher> cipher_;
  SessionKey session_{};
  std::unique_ptr<HostChannel> host_;
};

TEST_F(StationCipherTest, MessagesGoBothWaysInOrder) {
  EXPECT_EQ(SendCounter(session_), 0u);
  EXPECT_EQ(ReceiveCounter(session_), 0u);
  // The empty text is sealed too; three rounds of one send and one receive move each counter to 3.
  for (const char* text : {"0100 opening", "", "0200 send request"}) {
    const Buffer sealed = Encrypt(Text(text));
    // Bytes past the 1040 sealed ones stay zero.
    EXPECT_TRUE(std::all_of(sealed.begin() + kSealedLength, sealed.end(),
                            [](unsigned char b) { return b == 0; }));
    const auto opened = host_->OpenFromStation(sealed.data(), kSealedLength);
    ASSERT_TRUE(opened) << text;
    EXPECT_EQ(*opened, Text(text));

    Buffer out;
    ASSERT_EQ(Decrypt(FromHost(Text(text)), &out), kPlainLength) << text;
    EXPECT_EQ(out, MessageBuffer(Text(text)));
  }
  EXPECT_EQ(SendCounter(session_), 3u);
  EXPECT_EQ(ReceiveCounter(session_), 3u);
  EXPECT_TRUE(host_->MissingStationCounters().empty());
}

TEST_F(StationCipherTest, SameTextSealsDifferentlyUnderEachCounter) {
  const Buffer first = Encrypt(Text("same"));
  const Buffer second = Encrypt(Text("same"));
  // Each encrypt advances the send counter, so identical texts must not seal alike.
  EXPECT_NE(first, second);
}

TEST_F(StationCipherTest, EveryFlippedBitOfVAndCFails) {
  const Buffer payload = FromHost(Text("0210 list of files"));
  // bit / 8 picks the byte and bit % 8 the bit: bit 10 flips mask 0x04 of byte 1. All 8320 bits of
  // the 1040 sealed bytes are tried.
  for (int bit = 0; bit < kSealedLength * 8; ++bit) {
    Buffer corrupted = payload;
    corrupted[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
    Buffer out;
    ASSERT_LE(Decrypt(corrupted, &out), 0) << "bit " << bit;
    ASSERT_TRUE(AllZero(out)) << "bit " << bit;
  }
  // Rejected payloads do not move the receive counter, so the untouched payload still opens as the
  // first message.
  EXPECT_EQ(ReceiveCounter(session_), 0u);
  Buffer out;
  EXPECT_EQ(Decrypt(payload, &out), kPlainLength);
}

TEST_F(StationCipherTest, HostRejectsEveryFlippedByteAndKeepsTheCounterOpen) {
  const Buffer sealed = Encrypt(Text("0200 send request"));
  for (int byte = 0; byte < kSealedLength; ++byte) {
    Buffer corrupted = sealed;
    // One bit per byte, its position cycling from 0 to 7 as byte goes up.
    corrupted[byte] ^= static_cast<unsigned char>(1 << (byte % 8));
    ASSERT_FALSE(host_->OpenFromStation(corrupted.data(), kSealedLength)) << "byte " << byte;
  }
  // After the rejections the host still opens the original, so failures left its counter where it
  // was.
  EXPECT_TRUE(host_->OpenFromStation(sealed.data(), kSealedLength));
}

TEST_F(StationCipherTest, AnotherSessionKeyFailsBothWays) {
  SessionKey otherSession;
  std::unique_ptr<HostChannel> otherHost;
  // A second get_key gives an independent session and host channel; neither side accepts the
  // other's messages.
  StartSession(&otherSession, &otherHost);

  const Buffer sealed = Encrypt(Text("0100"));
  EXPECT_FALSE(otherHost->OpenFromStation(sealed.data(), kSealedLength));

  const auto fromOther = otherHost->SealForStation(Text("0110"));
  Buffer payload{};
  std::copy(fromOther.begin(), fromOther.end(), payload.begin());
  Buffer out;
  EXPECT_LE(Decrypt(payload, &out), 0);
  EXPECT_TRUE(AllZero(out));
}

TEST_F(StationCipherTest, ReplayedReorderedAndReflectedMessagesFail) {
  const Buffer first = FromHost(Text("first"));
  const Buffer second = FromHost(Text("second"));
  Buffer out;
  // second carries the host's second counter while the station still expects the first.
  EXPECT_LE(Decrypt(second, &out), 0) << "the station takes only the next counter";
  EXPECT_TRUE(AllZero(out));
  EXPECT_EQ(Decrypt(first, &out), kPlainLength);
  EXPECT_LE(Decrypt(first, &out), 0) << "replayed";
  EXPECT_TRUE(AllZero(out));
  EXPECT_EQ(Decrypt(second, &out), kPlainLength);
  EXPECT_EQ(ReceiveCounter(session_), 2u);

  // The station's own message under the counter its receiving side expects next.
  std::array<unsigned char, 8> receive;
  // Copies the receive counter over the send counter so the station's next sealed message carries
  // the counter its own decrypt expects; it must still fail and leave the receive counter at 2.
  std::copy_n(session_.begin() + 40, 8, receive.begin());
  std::copy(receive.begin(), receive.end(), session_.begin() + 32);
  const Buffer reflected = Encrypt(Text("reflected"));
  EXPECT_LE(Decrypt(reflected, &out), 0);
  EXPECT_TRUE(AllZero(out));
  EXPECT_EQ(ReceiveCounter(session_), 2u);
}

TEST_F(StationCipherTest, WrongLengthsFailWithZeroedOutput) {
  const Buffer message = MessageBuffer(Text("0100"));
  // encrypt takes only 1024; negative, off-by-one, sealed and buffer sizes are refused, with out
  // zeroed and the send counter unmoved.
  for (int length : {0, -1, 1023, 1025, 1040, 1046}) {
    Buffer out;
    out.fill(0xa5);
    EXPECT_LE(cipher_->encrypt(session_.data(), message.data(), length, out.data()), 0) << length;
    EXPECT_TRUE(AllZero(out)) << length;
  }
  EXPECT_EQ(SendCounter(session_), 0u);

  const Buffer payload = FromHost(Text("0110"));
  // decrypt refuses every length here, including 1040 and 1024; only the 1046 passed by Decrypt is
  // shown to succeed.
  for (int length : {0, -1, 1024, 1040, 1045, 1047}) {
    Buffer out;
    out.fill(0xa5);
    EXPECT_LE(cipher_->decrypt(session_.data(), payload.data(), length, out.data()), 0) << length;
    EXPECT_TRUE(AllZero(out)) << length;
  }
  EXPECT_EQ(ReceiveCounter(session_), 0u);
}

TEST_F(StationCipherTest, HostRejectsWrongLengthsAndBrokenKeyTexts) {
  const Buffer sealed = Encrypt(Text("0100"));
  // One byte short, the whole 1046-byte buffer, and a null pointer are each rejected.
  EXPECT_FALSE(host_->OpenFromStation(sealed.data(), kSealedLength - 1));
  EXPECT_FALSE(host_->OpenFromStation(sealed.data(), sealed.size()));
  EXPECT_FALSE(host_->OpenFromStation(nullptr, kSealedLength));

  const auto hostKey = HostKey::LoadPem(QFile::encodeName(private_key_path_).toStdString());
  ASSERT_NE(hostKey, nullptr);
  std::array<char, 512> wrapped{};
  SessionKey session{};
  ASSERT_EQ(cipher_->get_key(session.data(), wrapped.data()), kWrappedLength);
  const std::string text(wrapped.data());
  std::string flipped = text;
  // Position 10 is set to a different letter, so the flipped text always differs from the
  // original.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  // Each altered text, including a one-character truncation and appended characters, must fail to
  // unwrap while the untouched text still unwraps.
  for (const std::string& broken : {flipped, text.substr(0, 343), text + "=", text + "\n",
                                    std::string(), std::string(344, '=')})
    EXPECT_FALSE(hostKey->Unwrap(broken)) << broken;
  EXPECT_TRUE(hostKey->Unwrap(text));
}

TEST_F(StationCipherTest, SessionKeyFailsWithoutTheHostsPublicKey) {
  // The first round removes the public key file; the second replaces it with text that is no key.
  for (const QByteArray& content : {QByteArray(), QByteArrayLiteral("not a key\n")}) {
    QFile::remove(station_.path(QStringLiteral("vanhost.pub.pem")));
    if (!content.isEmpty()) station_.writeBytes(QStringLiteral("vanhost.pub.pem"), content);
    SessionKey session;
    session.fill(0);
    std::array<char, 512> wrapped{};
    // Failure must leave the session and the wrapped buffer as zero-filled as they were passed in.
    EXPECT_LE(cipher_->get_key(session.data(), wrapped.data()), 0);
    EXPECT_TRUE(
        std::all_of(session.begin(), session.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(wrapped.begin(), wrapped.end(), [](char c) { return c == 0; }));
  }
}

}  // namespace
