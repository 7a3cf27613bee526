// The VAN host's receiving window over station messages sealed under chosen counters.

#include "link_messages.h"
#include "seed_suite.h"
#include "van_host_cipher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vanhost_cipher::HostChannel;
using vanhost_cipher::PlainMessage;
using vanhost_cipher::SessionSecret;

struct Arrival {
  std::uint64_t counter;
  bool opens;
};

struct WindowCase {
  const char* name;
  std::vector<Arrival> arrivals;
  std::vector<std::uint64_t> missing;  // after the last arrival
};

class HostWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HostWindowTest, AcceptsEachCounterOnceWithinTheWindow) {
  const auto suite = seed_siv::SeedSuite::Create();
  ASSERT_NE(suite, nullptr);
  SessionSecret secret;
  for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(i * 7);
  HostChannel host(secret);
  for (const Arrival& arrival : GetParam().arrivals) {
    PlainMessage plain{};
    plain[0] = static_cast<std::uint8_t>(arrival.counter);
    vanhost_cipher::SealedMessage sealed;
    ASSERT_TRUE(seed_siv::SealMessage(suite->seed(), secret, seed_siv::Direction::kStationToHost,
                                      arrival.counter, plain, sealed));
    const auto opened = host.OpenFromStation(sealed.data(), sealed.size());
    EXPECT_EQ(opened.has_value(), arrival.opens) << "counter " << arrival.counter;
    if (opened) {
      EXPECT_EQ(*opened, plain);
    }
  }
  EXPECT_EQ(host.MissingStationCounters(), GetParam().missing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWindowTest,
    ::testing::Values(
        WindowCase{"InOrder", {{0, true}, {1, true}, {2, true}}, {}},
        WindowCase{"NextOvertakesTheOneBefore", {{0, true}, {2, true}, {1, true}, {3, true}}, {}},
        WindowCase{"SkippedCounterStaysMissing", {{0, true}, {2, true}, {3, true}}, {1}},
        WindowCase{"UsedCounterFails", {{0, true}, {1, true}, {1, false}, {0, false}}, {}},
        WindowCase{"UsedCounterAheadFails", {{2, true}, {2, false}}, {0, 1}},
        WindowCase{"LastPlaceInWindow", {{7, true}}, {0, 1, 2, 3, 4, 5, 6}},
        WindowCase{"BeyondWindowFails", {{8, false}}, {}},
        WindowCase{"WindowWaitsForTheLowestUnseen",
                   {{1, true}, {7, true}, {8, false}, {0, true}, {8, true}},
                   {2, 3, 4, 5, 6}},
        WindowCase{"FarAheadFails", {{0, true}, {1000, false}, {1, true}}, {}}),
    [](const ::testing::TestParamInfo<WindowCase>& param) { return param.param.name; });

TEST(HostChannelTest, SealsForTheStationInCounterOrder) {
  const auto suite = seed_siv::SeedSuite::Create();
  ASSERT_NE(suite, nullptr);
  SessionSecret secret{};
  secret[31] = 1;
  HostChannel host(secret);
  PlainMessage plain{};
  for (std::uint64_t counter = 0; counter < 3; ++counter) {
    const auto sealed = host.SealForStation(plain);
    PlainMessage opened;
    EXPECT_TRUE(seed_siv::OpenMessage(suite->seed(), secret, seed_siv::Direction::kHostToStation,
                                      counter, sealed, opened));
    EXPECT_FALSE(seed_siv::OpenMessage(suite->seed(), secret, seed_siv::Direction::kStationToHost,
                                       counter, sealed, opened))
        << "sealed for the station only";
  }
}

}  // namespace
