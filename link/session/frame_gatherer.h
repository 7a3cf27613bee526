#pragma once

#include "link_buffers.h"

#include <cstddef>

namespace vanlink {

enum class GatherResult {
  Incomplete,  // more bytes of this frame are still to come
  Complete,    // frame_length + 6 bytes or more are gathered
  Oversized,   // the frame declares more than the payload buffer holds, or overruns recv_frame
};

// Gathers the bytes of one read event into recv_frame. A new frame (frame_received 0) takes its
// payload length from bytes 1-5, read as decimal digits up to the first non-digit. An oversized
// frame leaves recv_frame as it was and resets frame_received, so nothing is ever written past the
// buffers.
GatherResult GatherFrame(const char* read, std::size_t size, FrameBuffer& recv_frame,
                         unsigned& frame_received, int& frame_length);

// Copies the frame_length payload bytes behind the 6-byte prefix into a zero-filled payload buffer.
void ExtractPayload(const FrameBuffer& recv_frame, int frame_length, MessageBuffer& payload);

// The decimal number at the start of the text, stopping at the first non-digit; 0 without digits.
int LeadingDigits(const char* text, std::size_t size);

}  // namespace vanlink
