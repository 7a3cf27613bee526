#pragma once

#include "session/link_buffers.h"

#include <cstddef>

namespace vanlink {

enum class GatherResult {
  Incomplete,  // more bytes of this frame are still to come
  Complete,    // the 6-byte prefix and the frame_length payload bytes are gathered
  Oversized,   // the frame declares more than the payload buffer holds, or overruns recv_frame
};

struct Gathered {
  GatherResult result = GatherResult::Incomplete;
  std::size_t taken = 0;  // bytes of the read that belong to this frame
};

// Gathers the bytes of one read event into recv_frame, frame by frame: first the 6-byte prefix,
// which may come in pieces and whose bytes 1-5 give the payload length (decimal digits up to the
// first non-digit), then exactly that many payload bytes. Bytes behind a complete frame are not
// taken: they start the next frame, unless the prefix was not "D" and five digits, when the rest
// of the read is taken with the frame and dropped. An oversized frame takes the rest of the read
// and resets frame_received, so nothing is ever written past the buffers.
Gathered GatherFrame(const char* read, std::size_t size, FrameBuffer& recv_frame,
                     unsigned& frame_received, int& frame_length);

// Copies the frame_length payload bytes behind the 6-byte prefix into a zero-filled payload buffer.
void ExtractPayload(const FrameBuffer& recv_frame, int frame_length, MessageBuffer& payload);

// The decimal number at the start of the text, stopping at the first non-digit; 0 without digits.
int LeadingDigits(const char* text, std::size_t size);

}  // namespace vanlink
