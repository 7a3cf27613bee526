/*
 * Splits the byte stream from the host into length-prefixed frames, keeping the partial frame and
 * its byte count in state the caller holds between reads. The caller calls GatherFrame again on
 * whatever remains of a read. After a complete frame it resets frame_received and calls
 * ExtractPayload.
 */
#include "session/frame_gatherer.h"

#include <algorithm>
#include <cstring>

namespace vanlink {

int LeadingDigits(const char* text, std::size_t size) {
  int value = 0;
  // "01040x" gives 1040, and a text starting with a non-digit gives 0.
  for (std::size_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

namespace {

bool WellFormedPrefix(const char* prefix) {
  return prefix[0] == 'D' && std::all_of(prefix + 1, prefix + kFramePrefixSize,
                                         [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Gathered GatherFrame(const char* read, std::size_t size, FrameBuffer& recv_frame,
                     unsigned& frame_received, int& frame_length) {
  Gathered step;
  if (frame_received < kFramePrefixSize) {
    // The buffer is zeroed only at a frame's start, so a prefix split over reads keeps its first
    // bytes.
    if (frame_received == 0) std::memset(recv_frame.data(), 0, kMessageBufferSize);
    step.taken = std::min<std::size_t>(size, kFramePrefixSize - frame_received);
    std::memcpy(recv_frame.data() + frame_received, read, step.taken);
    frame_received += static_cast<unsigned>(step.taken);
    if (frame_received < kFramePrefixSize) return step;
    // A prefix "D01040" gives frame_length 1040; the 'D' is not checked until the frame is
    // complete.
    frame_length = LeadingDigits(recv_frame.data() + 1, kFramePrefixSize - 1);
    // Lengths above 1046 are refused before any payload byte is copied, since ExtractPayload
    // copies frame_length bytes into a 1046-byte buffer.
    if (static_cast<std::size_t>(frame_length) > kMessageBufferSize) {
      frame_received = 0;
      return {GatherResult::Oversized, size};
    }
  }
  const std::size_t wanted = kFramePrefixSize + static_cast<std::size_t>(frame_length);
  // missing is 0 once the frame is full, so a frame declaring length 0 completes together with its
  // prefix.
  const std::size_t missing = wanted > frame_received ? wanted - frame_received : 0;
  const std::size_t payload = std::min(size - step.taken, missing);
  if (payload > recv_frame.size() - frame_received) {
    frame_received = 0;
    return {GatherResult::Oversized, size};
  }
  std::memcpy(recv_frame.data() + frame_received, read + step.taken, payload);
  frame_received += static_cast<unsigned>(payload);
  step.taken += payload;
  if (frame_received < wanted) return step;
  step.result = GatherResult::Complete;
  // Past a prefix that is not "D" and five digits the stream cannot be trusted: the rest of the
  // read goes with the frame.
  if (!WellFormedPrefix(recv_frame.data())) step.taken = size;
  return step;
}

void ExtractPayload(const FrameBuffer& recv_frame, int frame_length, MessageBuffer& payload) {
  // Zero-filling first leaves every byte past the payload zero, which Decrypt then hands over in
  // full.
  payload.fill(0);
  std::memcpy(payload.data(), recv_frame.data() + kFramePrefixSize,
              static_cast<std::size_t>(frame_length));
}

}  // namespace vanlink
