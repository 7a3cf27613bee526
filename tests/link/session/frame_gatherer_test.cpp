/*
 * Tests GatherFrame, which cuts frames of the form 'D', a five-digit length and a payload out of a
 * byte stream however the reads split it, and ExtractPayload, which copies a gathered payload out.
 * GatherFrame keeps its progress in the frame buffer, received count and declared length that the
 * caller owns between calls. It reports how many bytes of a read it took, and whether the frame is
 * incomplete, complete or oversized. The caller must reset the received count after a complete
 * frame before the next call.
 */
#include "session/frame_gatherer.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QList>

using namespace vanlink;

namespace {

// Holds the three pieces of state the session keeps between reads; all start empty.
struct Gatherer {
  FrameBuffer recv_frame{};
  unsigned frame_received = 0;
  int frame_length = 0;

  // Passes one read, or the untaken rest of one, and returns the result with the count of bytes
  // taken.
  Gathered add(const QByteArray& bytes) {
    return GatherFrame(bytes.constData(), static_cast<std::size_t>(bytes.size()), recv_frame,
                       frame_received, frame_length);
  }

  // Every read handled as the session does: frame by frame until the read is used up; the
  // payloads of the complete frames, or "oversized" for a dropped frame.
  QList<QByteArray> feed(const QList<QByteArray>& reads) {
    QList<QByteArray> frames;
    for (const QByteArray& read : reads) {
      qsizetype at = 0;
      while (at < read.size()) {
        // Only the bytes not yet taken are passed, so a second frame in the same read starts at
        // its own 'D'.
        const Gathered step = add(read.mid(at));
        at += static_cast<qsizetype>(step.taken);
        // An oversized frame has already taken the rest of the read, so nothing after it is tried.
        if (step.result == GatherResult::Oversized) {
          frames << "oversized";
          break;
        }
        if (step.result == GatherResult::Complete) {
          MessageBuffer payload;
          ExtractPayload(recv_frame, frame_length, payload);
          frames << QByteArray(payload.data(), frame_length);
          // GatherFrame leaves the count at the complete frame's size; without this reset the next
          // bytes would be added to the finished frame.
          frame_received = 0;
        }
      }
    }
    return frames;
  }
};

// Builds 'D', the declared length padded to five digits, then payload_bytes fill bytes; the two
// counts may differ. For example, frame(3, 10, 'p') is "D00003" followed by ten 'p'.
QByteArray frame(int declared, int payload_bytes, char fill = 'x') {
  return QByteArray("D") + QByteArray::number(declared).rightJustified(5, '0') +
         QByteArray(payload_bytes, fill);
}

}  // namespace

// Frames are cut from the stream by their declared lengths, however the reads fall.
TEST(FrameGatherer, FramesAreGatheredAcrossReadsByTheirLengths) {
  // 1040-byte payloads make frames of 1046 bytes, so split points such as 500 and 900 fall inside
  // the payload.
  const QByteArray a = frame(1040, 1040, 'a');
  const QByteArray b = frame(1040, 1040, 'b');
  const QByteArray a_payload(1040, 'a');
  const QByteArray b_payload(1040, 'b');
  // Edge cases in the table: "Dabcde" reads no digits and gives an empty frame. "D12x45" reads 12
  // and stops at the 'x'. A frame not starting with 'D' still yields its payload. 1047 is refused
  // while 1046 is accepted. The leftover "D000" leaves 4 bytes received.
  const struct {
    const char* name;
    QList<QByteArray> reads;
    QList<QByteArray> frames;
    unsigned left_over;  // bytes of an unfinished frame after the last read
  } cases[] = {
      {"one read", {a}, {a_payload}, 0},
      {"three pieces", {a.left(500), a.mid(500, 400), a.mid(900)}, {a_payload}, 0},
      {"tail of one and head of the next",
       {a.left(600), a.mid(600) + b.left(600), b.mid(600)},
       {a_payload, b_payload},
       0},
      {"prefix split over two reads", {a.left(3), a.mid(3)}, {a_payload}, 0},
      {"prefix split behind a frame",
       {a.left(1040), a.mid(1040) + b.left(2), b.mid(2)},
       {a_payload, b_payload},
       0},
      {"prefix byte by byte", {"D", "0", "0", "0", "0", "3", "xyz"}, {"xyz"}, 0},
      {"two whole frames in one read",
       {frame(10, 10, 'c') + frame(4, 4, 'd')},
       {QByteArray(10, 'c'), "dddd"},
       0},
      {"head of a frame still to come", {frame(10, 10, 'c') + "D000"}, {QByteArray(10, 'c')}, 4},
      {"no digits: an empty frame, the rest of the read dropped",
       {"Dabcde" + frame(2, 2, 'e')},
       {""},
       0},
      {"length read up to the first non-digit",
       {"D12x45" + QByteArray(12, 'f') + frame(1, 1)},
       {QByteArray(12, 'f')},
       0},
      {"a frame after a malformed one starts the next read",
       {"X00002ee" + frame(1, 1), frame(1, 1)},
       {"ee", "x"},
       0},
      {"declared more than the payload buffer", {frame(1047, 1000)}, {"oversized"}, 0},
      {"declared the most the payload buffer holds",
       {frame(1046, 1040), QByteArray(6, 'z')},
       {QByteArray(1040, 'x') + QByteArray(6, 'z')},
       0},
  };
  // A fresh Gatherer per case, so no case inherits another's half-gathered frame.
  for (const auto& c : cases) {
    Gatherer g;
    EXPECT_EQ(g.feed(c.reads), c.frames) << c.name;
    EXPECT_EQ(g.frame_received, c.left_over) << c.name;
  }
}

TEST(FrameGatherer, BytesBehindAFrameAreNotTaken) {
  Gatherer g;
  // 6 prefix bytes plus 2 payload bytes make the 8 taken; "D00" is left for the next call.
  const Gathered step = g.add(frame(2, 2) + "D00");
  EXPECT_EQ(step.result, GatherResult::Complete);
  EXPECT_EQ(step.taken, 8u);
  EXPECT_EQ(g.frame_length, 2);
}

TEST(FrameGatherer, NewFrameZeroFillsWhatTheLastOneLeft) {
  Gatherer g;
  ASSERT_EQ(g.add(frame(20, 20, 'a')).result, GatherResult::Complete);
  g.frame_received = 0;
  ASSERT_EQ(g.add(frame(4, 4, 'b')).result, GatherResult::Complete);
  MessageBuffer payload;
  ExtractPayload(g.recv_frame, g.frame_length, payload);
  EXPECT_EQ(QByteArray(payload.data()), QByteArray("bbbb"));
  // Index 10 is just past the 4-byte frame's 6 + 4 bytes; the 'a' left there by the 20-byte frame
  // has been cleared.
  EXPECT_EQ(g.recv_frame[10], '\0');
}

TEST(FrameGatherer, PayloadIsFollowedByZeroBytes) {
  Gatherer g;
  // Only 3 of the 10 payload bytes belong to the frame, because the declared length decides.
  ASSERT_EQ(g.add(frame(3, 10, 'p')).result, GatherResult::Complete);
  MessageBuffer payload;
  payload.fill('#');
  ExtractPayload(g.recv_frame, g.frame_length, payload);
  EXPECT_EQ(QByteArray(payload.data()), QByteArray("ppp"));
  // Even the far end of the '#'-filled buffer comes back zero, so the payload is always
  // terminated.
  EXPECT_EQ(payload[1045], '\0');
}

// An oversized frame takes the rest of its read: what follows cannot be told from it.
TEST(FrameGatherer, OversizedFrameTakesTheWholeRead) {
  Gatherer g;
  // 1047 is one more than the largest accepted length, 1046.
  const QByteArray read = frame(1047, 100) + frame(2, 2);
  const Gathered step = g.add(read);
  EXPECT_EQ(step.result, GatherResult::Oversized);
  EXPECT_EQ(step.taken, static_cast<std::size_t>(read.size()));
  EXPECT_EQ(g.frame_received, 0u);
}

TEST(FrameGatherer, MoreBytesThanTheFrameBufferAreRefused) {
  Gatherer g;
  // The 106 bytes of the frame so far are taken and the frame is still waiting.
  ASSERT_EQ(g.add(frame(1046, 100)).result, GatherResult::Incomplete);
  g.frame_length = 99999;  // as if the frame had declared more than the buffers hold
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(g.add(QByteArray(1000, 'y')).result, GatherResult::Incomplete);
  // 106 + 3 × 1000 = 3106 bytes fit in the frame buffer. Another 1000 would pass its size, so that
  // read is refused and the count reset.
  EXPECT_EQ(g.frame_received, 3106u);
  EXPECT_EQ(g.add(QByteArray(1000, 'y')).result, GatherResult::Oversized);
  EXPECT_EQ(g.frame_received, 0u);
}
