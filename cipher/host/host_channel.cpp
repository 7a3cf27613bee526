/*
 * Holds one host connection's state: the session secret, the next counter for sealing toward the
 * station, and a ReceiveWindow of station counters. Opening tries each counter the window still
 * allows until one authenticates, then records it as accepted. Sealing uses the send counter and
 * advances it only when sealing succeeds.
 */
#include "host_suite.h"
#include "link_messages.h"
#include "receive_window.h"
#include "van_host_cipher.h"

#include <openssl/crypto.h>

namespace vanhost_cipher {

using seed_siv::Direction;

struct HostChannel::Impl {
  SessionSecret secret;
  std::uint64_t send_counter = 0;
  ReceiveWindow window;
};

HostChannel::HostChannel(const SessionSecret& secret) : impl_(std::make_unique<Impl>()) {
  impl_->secret = secret;
}

// Wipes the secret before Impl is freed.
HostChannel::~HostChannel() { OPENSSL_cleanse(impl_->secret.data(), impl_->secret.size()); }

std::optional<PlainMessage> HostChannel::OpenFromStation(const std::uint8_t* sealed,
                                                         std::size_t length) {
  const seed_siv::SeedSuite* suite = HostSuite();
  if (suite == nullptr || sealed == nullptr || length != kSealedSize) return std::nullopt;
  PlainMessage plain;
  // The frame (V then C) carries no counter, so each allowed counter is tried in turn, lowest
  // first; that is at most kReceiveWindow attempts.
  for (std::uint64_t counter : impl_->window.Candidates()) {
    if (seed_siv::OpenMessage(suite->seed(), impl_->secret, Direction::kStationToHost, counter,
                              seed_siv::SealedIn(sealed, kSealedSize), plain)) {
      impl_->window.Accept(counter);
      return plain;
    }
  }
  return std::nullopt;
}

SealedMessage HostChannel::SealForStation(const PlainMessage& plain) {
  SealedMessage sealed{};
  const seed_siv::SeedSuite* suite = HostSuite();
  // Sealing stops at UINT64_MAX so that no counter is used twice. On any failure the returned
  // message stays all zeros and the counter does not move.
  if (suite != nullptr && impl_->send_counter != UINT64_MAX &&
      seed_siv::SealMessage(suite->seed(), impl_->secret, Direction::kHostToStation,
                            impl_->send_counter, plain, sealed))
    ++impl_->send_counter;
  return sealed;
}

std::vector<std::uint64_t> HostChannel::MissingStationCounters() const {
  return impl_->window.Missing();
}

}  // namespace vanhost_cipher
