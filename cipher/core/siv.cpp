/*
 * Implements SIV over any 128-bit block cipher. S2V folds the CMACs of each associated string and
 * of the plaintext into the synthetic IV V, and SivCtr turns V into a counter keystream. SivSeal
 * computes V from the plaintext first and then encrypts under the second key half. SivOpen works
 * in the other order: it decrypts first, recomputes V over the recovered plaintext and compares
 * the two in constant time.
 */
#include "siv.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

namespace seed_siv {

namespace {

// Doubling in GF(2^128) as CMAC and S2V define it.
Block Dbl(const Block& in) {
  // Shifts the 128-bit big-endian value left by one bit, pulling each byte's low bit from the top
  // of the next byte; e.g. in[i]=0x01 and in[i+1]=0x80 give out[i]=0x03.
  Block out;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const std::uint8_t next = i + 1 < kBlockSize ? in[i + 1] : 0;
    out[i] = static_cast<std::uint8_t>((in[i] << 1) | (next >> 7));
  }
  // When the bit shifted out of the top was set, it is folded back with the reduction constant
  // that the CMAC and S2V definition uses.
  if (in[0] & 0x80) out[kBlockSize - 1] ^= 0x87;
  return out;
}

void XorInto(Block* target, const Block& other) {
  for (std::size_t i = 0; i < kBlockSize; ++i) (*target)[i] ^= other[i];
}

void Increment(Block* counter) {
  // Adds one to the block as a big-endian number, stopping at the first byte that does not wrap to
  // zero; e.g. ...00FF becomes ...0100, and an all-0xFF block wraps to all zeros.
  for (std::size_t i = kBlockSize; i-- > 0;)
    if (++(*counter)[i] != 0) return;
}

// The first half of the SIV key is K1 for the MAC, the second half is K2 for CTR.
Key MacKey(SivKey key) { return key.first<kKeySize>(); }
Key CipherKey(SivKey key) { return key.last<kKeySize>(); }

}  // namespace

bool S2V(const BlockCipher128& cipher, Key macKey, std::initializer_list<Bytes> associated,
         Bytes plain, Block* v) {
  Block d;
  const Block zero{};
  // S2V starts from the CMAC of one all-zero block.
  if (!cipher.Cmac(macKey, zero, &d)) return false;
  for (const Bytes& string : associated) {
    Block mac;
    if (!cipher.Cmac(macKey, string, &mac)) return false;
    // Each associated string is folded in as D = dbl(D) xor CMAC(string), in the order given.
    d = Dbl(d);
    XorInto(&d, mac);
  }
  // A plaintext of one block or more is MACed with D xored into its last 16 bytes; this happens on
  // a copy because the input is read-only, and the copy is wiped because it holds plaintext.
  if (plain.size() >= kBlockSize) {
    std::vector<std::uint8_t> t(plain.begin(), plain.end());
    for (std::size_t i = 0; i < kBlockSize; ++i) t[t.size() - kBlockSize + i] ^= d[i];
    const bool done = cipher.Cmac(macKey, t, v);
    OPENSSL_cleanse(t.data(), t.size());
    return done;
  }
  // A shorter plaintext, including an empty one, is padded with 0x80 and then zeros to one block
  // and xored with dbl(D); e.g. 5 bytes put 0x80 at index 5.
  Block t{};
  std::copy(plain.begin(), plain.end(), t.begin());
  t[plain.size()] = 0x80;
  XorInto(&t, Dbl(d));
  return cipher.Cmac(macKey, t, v);
}

bool SivCtr(const BlockCipher128& cipher, Key cipherKey, const Block& v, Bytes in,
            std::span<std::uint8_t> out) {
  // CTR is its own inverse, so this one call both seals and opens; the sizes must match exactly.
  if (out.size() != in.size()) return false;
  constexpr std::size_t kChunkBlocks = 64;
  Block counter = v;
  counter[8] &= 0x7f;
  counter[12] &= 0x7f;
  std::array<std::uint8_t, kChunkBlocks * kBlockSize> counters;
  std::array<std::uint8_t, kChunkBlocks * kBlockSize> stream;
  bool done = true;
  // Works in chunks of 64 counter blocks that are encrypted in one call. The last chunk rounds up
  // to whole blocks; e.g. 1040 bytes give one 1024-byte chunk and then one 16-byte block. A failed
  // encryption stops the loop before that chunk is xored.
  for (std::size_t offset = 0; done && offset < in.size(); offset += counters.size()) {
    const std::size_t length = std::min(counters.size(), in.size() - offset);
    const std::size_t blocks = (length + kBlockSize - 1) / kBlockSize;
    for (std::size_t b = 0; b < blocks; ++b) {
      std::copy(counter.begin(), counter.end(), counters.begin() + b * kBlockSize);
      Increment(&counter);
    }
    const std::size_t streamSize = blocks * kBlockSize;
    done = cipher.EncryptBlocks(cipherKey, std::span(counters).first(streamSize),
                                std::span(stream).first(streamSize));
    for (std::size_t i = 0; done && i < length; ++i) out[offset + i] = in[offset + i] ^ stream[i];
  }
  // The keystream is wiped on every path.
  OPENSSL_cleanse(stream.data(), stream.size());
  return done;
}

bool SivSeal(const BlockCipher128& cipher, SivKey key, std::initializer_list<Bytes> associated,
             Bytes plain, Block* v, std::span<std::uint8_t> sealed) {
  return S2V(cipher, MacKey(key), associated, plain, v) &&
         SivCtr(cipher, CipherKey(key), *v, plain, sealed);
}

bool SivOpen(const BlockCipher128& cipher, SivKey key, std::initializer_list<Bytes> associated,
             const Block& v, Bytes sealed, std::span<std::uint8_t> plain) {
  Block expected;
  // The plaintext must be recovered before S2V can be recomputed over it; a failing step skips the
  // ones after it.
  const bool opened = SivCtr(cipher, CipherKey(key), v, sealed, plain) &&
                      S2V(cipher, MacKey(key), associated, plain, &expected) &&
                      CRYPTO_memcmp(expected.data(), v.data(), kBlockSize) == 0;
  // Any failure wipes the recovered plaintext, so unauthenticated text is not left in plain.
  if (!opened) OPENSSL_cleanse(plain.data(), plain.size());
  return opened;
}

}  // namespace seed_siv
