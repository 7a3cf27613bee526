// SEED against RFC 4269, the SIV code against RFC 5297 run with AES-128, and SEED-SIV messages
// against vectors recorded once from this code after both passed.

#include "link_messages.h"
#include "seed_suite.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

namespace {

using namespace seed_siv;

std::vector<std::uint8_t> Hex(const char* hex) {
  const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
      .toHex()
      .toStdString();
}

Key AsKey(const std::vector<std::uint8_t>& bytes) { return Key(bytes.data(), kKeySize); }
SivKey AsSivKey(const std::vector<std::uint8_t>& bytes) {
  return SivKey(bytes.data(), kSivKeySize);
}

TEST(SeedKnownAnswer, Rfc4269Vectors) {
  struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Vector vectors[] = {
      {"00000000000000000000000000000000", "000102030405060708090a0b0c0d0e0f",
       "5ebac6e0054e166819aff1cc6d346cdb"},
      {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000",
       "c11f22f20140505084483597e4370f43"},
      {"4706480851e61be85d74bfb3fd956185", "83a2f8a288641fb9a4e9a5cc2f131c7d",
       "ee54d13ebcae706d226bc3142cd40d4a"},
      {"28dbc3bc49ffd87dcfa509b11d422be7", "b41e6be2eba84a148e2eed84593c5ec7",
       "9b9b7bfcd1813cb95d0b3618f40f5122"},
  };
  const auto suite = SeedSuite::Create();
  ASSERT_NE(suite, nullptr);
  for (const Vector& v : vectors) {
    const auto key = Hex(v.key);
    const auto plain = Hex(v.plain);
    std::vector<std::uint8_t> out(plain.size());
    ASSERT_TRUE(suite->seed().EncryptBlocks(AsKey(key), plain, out));
    EXPECT_EQ(ToHex(out), v.cipher) << v.key;
  }
}

class AesSivKnownAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    providers_ = ProviderContext::Create();
    ASSERT_NE(providers_, nullptr);
    aes_ = BlockCipher128::Fetch(providers_->get(), "AES-128-ECB", "AES-128-CBC");
    ASSERT_NE(aes_, nullptr);
  }
  std::unique_ptr<ProviderContext> providers_;
  std::unique_ptr<BlockCipher128> aes_;
};

TEST_F(AesSivKnownAnswer, Rfc5297DeterministicExample) {
  const auto key = Hex("fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  const auto ad = Hex("101112131415161718191a1b1c1d1e1f2021222324252627");
  const auto plain = Hex("112233445566778899aabbccddee");
  Block v;
  std::vector<std::uint8_t> sealed(plain.size());
  ASSERT_TRUE(SivSeal(*aes_, AsSivKey(key), {ad}, plain, &v, sealed));
  EXPECT_EQ(ToHex(v), "85632d07c6e8f37f950acd320a2ecc93");
  EXPECT_EQ(ToHex(sealed), "40c02b9690c4dc04daef7f6afe5c");

  std::vector<std::uint8_t> opened(sealed.size());
  EXPECT_TRUE(SivOpen(*aes_, AsSivKey(key), {ad}, v, sealed, opened));
  EXPECT_EQ(opened, plain);
  sealed[0] ^= 1;
  EXPECT_FALSE(SivOpen(*aes_, AsSivKey(key), {ad}, v, sealed, opened));
  EXPECT_EQ(opened, std::vector<std::uint8_t>(opened.size(), 0));
}

TEST_F(AesSivKnownAnswer, Rfc5297NonceExample) {
  const auto key = Hex("7f7e7d7c7b7a79787776757473727170404142434445464748494a4b4c4d4e4f");
  const auto ad1 =
      Hex("00112233445566778899aabbccddeeffdeaddadadeaddadaffeeddccbbaa99887766554433221100");
  const auto ad2 = Hex("102030405060708090a0");
  const auto nonce = Hex("09f911029d74e35bd84156c5635688c0");
  const auto plain =
      Hex("7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d"
          "414553");
  Block v;
  std::vector<std::uint8_t> sealed(plain.size());
  ASSERT_TRUE(SivSeal(*aes_, AsSivKey(key), {ad1, ad2, nonce}, plain, &v, sealed));
  EXPECT_EQ(ToHex(v), "7bdb6e3b432667eb06f4d14bff2fbd0f");
  EXPECT_EQ(ToHex(sealed),
            "cb900f2fddbe404326601965c889bf17dba77ceb094fa663b7a3f748ba8af829ea64ad544a272e9c485b"
            "62a3fd5c0d");
}

// Recorded from this code: a 1024-byte text of the bytes 0..255 repeated, secret 00..1f.
TEST(SeedSivKnownAnswer, RecordedMessages) {
  struct Recorded {
    Direction direction;
    std::uint64_t counter;
    const char* v;
    const char* first_blocks;  // C bytes 0-31
    const char* last_block;    // C bytes 1008-1023
  };
  const Recorded recorded[] = {
      {Direction::kStationToHost, 0, "5e0352398238b72e7b09d9052c1d0680",
       "2d97d4c0ececccfbfb7c0521e46fda50770ac89bfb39bb9c92dc5c4e92260d1f",
       "a2f886d7b8ef719fe605fa48e7f6f5fc"},
      {Direction::kStationToHost, 0x0102030405060708, "68702d145e36b6870f16e86d557416d3",
       "3ba57ab53660e5759aec5834e53a41e3bbd1bdf4e231143ef8bc685cdc7b0f50",
       "d98b469dfd1abc9951605c7e0841bf34"},
      {Direction::kHostToStation, 0, "871effcec9106e69ec1fab1eb19a2bea",
       "f0da691dd5477658fcc8a6534db85ab2b5dbd7dfbfea12577122e2babf5adf48",
       "720924f0c0ac299781658684f035dfdf"},
  };
  const auto suite = SeedSuite::Create();
  ASSERT_NE(suite, nullptr);
  std::vector<std::uint8_t> secret(kSivKeySize);
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(i);
  std::array<std::uint8_t, kPlainSize> plain;
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i);

  for (const Recorded& r : recorded) {
    std::array<std::uint8_t, kSealedSize> sealed;
    ASSERT_TRUE(
        SealMessage(suite->seed(), AsSivKey(secret), r.direction, r.counter, plain, sealed));
    const std::span<const std::uint8_t> bytes(sealed);
    EXPECT_EQ(ToHex(bytes.first(16)), r.v);
    EXPECT_EQ(ToHex(bytes.subspan(16, 32)), r.first_blocks);
    EXPECT_EQ(ToHex(bytes.last(16)), r.last_block);

    std::array<std::uint8_t, kPlainSize> opened;
    EXPECT_TRUE(
        OpenMessage(suite->seed(), AsSivKey(secret), r.direction, r.counter, sealed, opened));
    EXPECT_EQ(opened, plain);
  }
}

}  // namespace
