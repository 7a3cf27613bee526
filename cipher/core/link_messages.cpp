/*
 * Seals and opens one fixed-size link message with SIV over the given cipher. The counter is
 * written big-endian into 8 bytes and, with the direction label, forms the associated data for
 * SivSeal and SivOpen. A sealed message is the 16-byte V followed by the ciphertext; sealing
 * writes V only on success and otherwise cleanses the whole output.
 */
#include "link_messages.h"

#include <openssl/crypto.h>

namespace seed_siv {

namespace {

// Both labels live in static storage, so what Bytes keeps of them stays valid after return.
Bytes Label(Direction direction) {
  static constexpr std::uint8_t kStationToHost[] = {'C', '2', 'S'};
  static constexpr std::uint8_t kHostToStation[] = {'S', '2', 'C'};
  return direction == Direction::kStationToHost ? Bytes(kStationToHost) : Bytes(kHostToStation);
}

}  // namespace

bool SealMessage(const BlockCipher128& seed, SivKey secret, Direction direction,
                 std::uint64_t counter, PlainIn plain, SealedOut sealed) {
  std::array<std::uint8_t, 8> counterBytes;
  WriteCounter(counter, counterBytes);
  Block v;
  const bool done = SivSeal(seed, secret, {Label(direction), counterBytes}, plain, &v,
                            sealed.subspan<kBlockSize>());
  if (done)
    std::copy(v.begin(), v.end(), sealed.begin());
  else
    OPENSSL_cleanse(sealed.data(), sealed.size());
  return done;
}

bool OpenMessage(const BlockCipher128& seed, SivKey secret, Direction direction,
                 std::uint64_t counter, SealedIn sealed, PlainOut plain) {
  std::array<std::uint8_t, 8> counterBytes;
  WriteCounter(counter, counterBytes);
  Block v;
  // The first 16 bytes are V; the rest is the ciphertext handed to SivOpen.
  std::copy(sealed.begin(), sealed.begin() + kBlockSize, v.begin());
  return SivOpen(seed, secret, {Label(direction), counterBytes}, v, sealed.subspan<kBlockSize>(),
                 plain);
}

std::uint64_t ReadCounter(std::span<const std::uint8_t, 8> bytes) {
  std::uint64_t counter = 0;
  // Big-endian: bytes 00 … 00 01 02 give 0x0102, which is 258.
  for (std::uint8_t byte : bytes) counter = (counter << 8) | byte;
  return counter;
}

void WriteCounter(std::uint64_t counter, std::span<std::uint8_t, 8> bytes) {
  // Fills from the last byte backwards: 258 gives byte 7 = 0x02, byte 6 = 0x01 and zeros before
  // them.
  for (std::size_t i = bytes.size(); i-- > 0; counter >>= 8)
    bytes[i] = static_cast<std::uint8_t>(counter & 0xff);
}

}  // namespace seed_siv
