#include "frame_gatherer.h"

#include <algorithm>
#include <cstring>

namespace vanlink {

int LeadingDigits(const char* text, std::size_t size) {
  int value = 0;
  for (std::size_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

GatherResult GatherFrame(const char* read, std::size_t size, FrameBuffer& recv_frame,
                         unsigned& frame_received, int& frame_length) {
  if (frame_received == 0) {
    frame_length = size > 1 ? LeadingDigits(read + 1, std::min<std::size_t>(size - 1, 5)) : 0;
    if (static_cast<std::size_t>(frame_length) > kMessageBufferSize || size > recv_frame.size()) {
      frame_received = 0;
      return GatherResult::Oversized;
    }
    std::memset(recv_frame.data(), 0, kMessageBufferSize);
    std::memcpy(recv_frame.data(), read, size);
  } else {
    if (size > recv_frame.size() - frame_received) {
      frame_received = 0;
      return GatherResult::Oversized;
    }
    std::memcpy(recv_frame.data() + frame_received, read, size);
  }
  frame_received += static_cast<unsigned>(size);
  return frame_received < static_cast<unsigned>(frame_length) + kFramePrefixSize
             ? GatherResult::Incomplete
             : GatherResult::Complete;
}

void ExtractPayload(const FrameBuffer& recv_frame, int frame_length, MessageBuffer& payload) {
  payload.fill(0);
  std::memcpy(payload.data(), recv_frame.data() + kFramePrefixSize,
              static_cast<std::size_t>(frame_length));
}

}  // namespace vanlink
