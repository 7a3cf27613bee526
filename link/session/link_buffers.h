#pragma once

#include <array>
#include <cstddef>

namespace vanlink {

// Sizes of the fixed buffers of the link: every outgoing frame sits in a 4096-byte block, a read
// event takes at most 1046 bytes, and a message is built and decrypted in 1046-byte buffers.
inline constexpr std::size_t kFrameBufferSize = 4096;
inline constexpr std::size_t kReadSize = 1046;
inline constexpr std::size_t kMessageBufferSize = 1046;
inline constexpr std::size_t kCipherTextSize = 1024;    // what rs_Encrypt takes
inline constexpr std::size_t kFramePayloadSize = 1040;  // what an outgoing D-frame carries
inline constexpr std::size_t kFramePrefixSize = 6;      // "D%05d"
inline constexpr std::size_t kSessionKeySize = 50;
inline constexpr std::size_t kWrappedKeySize = 512;

using FrameBuffer = std::array<char, kFrameBufferSize>;
using MessageBuffer = std::array<char, kMessageBufferSize>;
using SessionKey = std::array<unsigned char, kSessionKeySize>;
using WrappedKey = std::array<char, kWrappedKeySize>;

}  // namespace vanlink
