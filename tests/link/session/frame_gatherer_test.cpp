#include "frame_gatherer.h"

#include <gtest/gtest.h>
#include <QByteArray>

using namespace vanlink;

namespace {

struct Gatherer {
  FrameBuffer recv_frame{};
  unsigned frame_received = 0;
  int frame_length = 0;

  GatherResult add(const QByteArray& bytes) {
    return GatherFrame(bytes.constData(), static_cast<std::size_t>(bytes.size()), recv_frame,
                       frame_received, frame_length);
  }
};

QByteArray frame(int declared, int payload_bytes, char fill = 'x') {
  return QByteArray("D") + QByteArray::number(declared).rightJustified(5, '0') +
         QByteArray(payload_bytes, fill);
}

}  // namespace

TEST(FrameGatherer, FrameInThreePiecesCompletesOnTheLast) {
  Gatherer g;
  const QByteArray whole = frame(1040, 1040);
  EXPECT_EQ(g.add(whole.left(500)), GatherResult::Incomplete);
  EXPECT_EQ(g.frame_length, 1040);
  EXPECT_EQ(g.add(whole.mid(500, 400)), GatherResult::Incomplete);
  EXPECT_EQ(g.add(whole.mid(900)), GatherResult::Complete);
  EXPECT_EQ(g.frame_received, 1046u);
  EXPECT_EQ(QByteArray(g.recv_frame.data(), 1046), whole);
}

TEST(FrameGatherer, LengthIsReadUpToTheFirstNonDigit) {
  const struct {
    QByteArray head;
    int length;
    GatherResult result;
  } cases[] = {
      {"Dabcde", 0, GatherResult::Complete},      // no digits: complete at once
      {"D12x45", 12, GatherResult::Incomplete},   // stops at the letter
      {"D00006", 6, GatherResult::Incomplete},    // 6 bytes of payload still to come
      {"D", 0, GatherResult::Incomplete},         // the prefix is not even whole
      {"D00002ab", 2, GatherResult::Complete},    // exactly frame_length + 6
      {"D00002abcd", 2, GatherResult::Complete},  // bytes behind the frame do not matter
  };
  for (const auto& c : cases) {
    Gatherer g;
    EXPECT_EQ(g.add(c.head), c.result) << c.head.constData();
    EXPECT_EQ(g.frame_length, c.length) << c.head.constData();
  }
}

TEST(FrameGatherer, NewFrameZeroFillsWhatTheLastOneLeft) {
  Gatherer g;
  ASSERT_EQ(g.add(frame(20, 20, 'a')), GatherResult::Complete);
  g.frame_received = 0;
  ASSERT_EQ(g.add(frame(4, 4, 'b')), GatherResult::Complete);
  MessageBuffer payload;
  ExtractPayload(g.recv_frame, g.frame_length, payload);
  EXPECT_EQ(QByteArray(payload.data()), QByteArray("bbbb"));
  EXPECT_EQ(g.recv_frame[10], '\0');
}

TEST(FrameGatherer, PayloadIsFollowedByZeroBytes) {
  Gatherer g;
  ASSERT_EQ(g.add(frame(3, 10, 'p')), GatherResult::Complete);
  MessageBuffer payload;
  payload.fill('#');
  ExtractPayload(g.recv_frame, g.frame_length, payload);
  EXPECT_EQ(QByteArray(payload.data()), QByteArray("ppp"));
  EXPECT_EQ(payload[1045], '\0');
}

// A declared length beyond the payload buffer is refused before anything is copied.
TEST(FrameGatherer, OversizedDeclarationIsRefused) {
  Gatherer g;
  g.recv_frame.fill('k');
  EXPECT_EQ(g.add(frame(1047, 1000)), GatherResult::Oversized);
  EXPECT_EQ(g.frame_received, 0u);
  EXPECT_EQ(g.recv_frame[0], 'k');

  Gatherer limit;
  EXPECT_EQ(limit.add(frame(1046, 1040)), GatherResult::Incomplete);
  EXPECT_EQ(limit.add(QByteArray(6, 'z')), GatherResult::Complete);
}

TEST(FrameGatherer, MoreBytesThanTheFrameBufferAreRefused) {
  Gatherer g;
  ASSERT_EQ(g.add(frame(1046, 100)), GatherResult::Incomplete);
  g.frame_length = 99999;  // as if the frame had declared more than the buffers hold
  for (int i = 0; i < 3; ++i) ASSERT_EQ(g.add(QByteArray(1000, 'y')), GatherResult::Incomplete);
  EXPECT_EQ(g.frame_received, 3106u);
  EXPECT_EQ(g.add(QByteArray(1000, 'y')), GatherResult::Oversized);
  EXPECT_EQ(g.frame_received, 0u);
}
