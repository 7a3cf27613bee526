// The frame gatherer over any sequence of read events: the input is cut into reads, each led by
// two bytes giving its length (at most one read's worth), and each read is gathered frame by frame.
// Gathering always takes bytes, never more than the read holds, never writes past its buffers,
// drops an oversized frame whole, and a complete frame's payload always fits.
#include "session/frame_gatherer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using vanlink::FrameBuffer;
using vanlink::GatherResult;
using vanlink::MessageBuffer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrameBuffer recv_frame{};
  MessageBuffer payload{};
  unsigned frame_received = 0;
  int frame_length = 0;
  std::size_t pos = 0;
  while (pos + 2 <= size) {
    const std::size_t wanted =
        (std::size_t{data[pos]} << 8 | data[pos + 1]) % (vanlink::kReadSize + 1);
    pos += 2;
    const std::size_t length = std::min(wanted, size - pos);
    const auto* read = reinterpret_cast<const char*>(data + pos);
    pos += length;
    if (length == 0) continue;  // the socket never reports an empty read
    std::size_t at = 0;
    while (at < length) {
      const vanlink::Gathered step =
          vanlink::GatherFrame(read + at, length - at, recv_frame, frame_received, frame_length);
      if (step.taken == 0 || step.taken > length - at) std::abort();  // always moves, never past
      at += step.taken;
      if (frame_received > recv_frame.size()) std::abort();
      if (step.result == GatherResult::Oversized) {
        if (frame_received != 0) std::abort();  // the frame is dropped whole
        break;
      }
      if (step.result == GatherResult::Complete) {
        // The declared length of a dropped frame stays behind for its log line; only a complete
        // frame's length must fit the payload buffer.
        if (frame_length < 0 ||
            static_cast<std::size_t>(frame_length) > vanlink::kMessageBufferSize)
          std::abort();
        vanlink::ExtractPayload(recv_frame, frame_length, payload);
        frame_received = 0;
      }
    }
  }
  return 0;
}
