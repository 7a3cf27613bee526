#pragma once

// The VAN host's side of the station cipher: used by the VAN host simulator and the tests only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanhost_cipher {

inline constexpr std::size_t kSecretSize = 32;     // K1 (MAC key) then K2 (cipher key)
inline constexpr std::size_t kPlainSize = 1024;    // one message text
inline constexpr std::size_t kSealedSize = 1040;   // V (16 bytes) then C (1024 bytes)
inline constexpr std::size_t kReceiveWindow = 8;   // counters the host accepts out of order

using SessionSecret = std::array<std::uint8_t, kSecretSize>;
using PlainMessage = std::array<std::uint8_t, kPlainSize>;
using SealedMessage = std::array<std::uint8_t, kSealedSize>;

// The host's RSA private key (PEM).
class HostKey {
 public:
  static std::unique_ptr<HostKey> LoadPem(const std::string& path);  // nullptr on failure
  ~HostKey();
  // Unwraps the base64 key text of a key frame; nullopt when it does not open.
  std::optional<SessionSecret> Unwrap(std::string_view base64Text) const;

 private:
  struct Impl;
  explicit HostKey(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Writes a fresh 2048-bit key pair: the public key where the station's cipher library finds it
// (vanhost.pub.pem beside the library), the private key for the host. False on failure.
bool GenerateKeyPair(const std::string& publicPemPath, const std::string& privatePemPath,
                     std::string* error = nullptr);

// One connection's message channel on the host side.
class HostChannel {
 public:
  explicit HostChannel(const SessionSecret& secret);
  ~HostChannel();

  // Station to host (label "C2S"). Each counter is accepted once, within a window of
  // kReceiveWindow above the lowest counter not yet seen; anything else fails.
  std::optional<PlainMessage> OpenFromStation(const std::uint8_t* sealed, std::size_t length);

  // Host to station (label "S2C"), strictly in counter order.
  SealedMessage SealForStation(const PlainMessage& plain);

  // Counters that were skipped and have not arrived (a fault once the connection ends).
  std::vector<std::uint64_t> MissingStationCounters() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vanhost_cipher
