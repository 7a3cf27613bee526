#pragma once

#include "session/exchange_outcome.h"

#include <QString>

namespace vanlink::console {

// What a scheduler can act on.
enum class RunStatus {
  Done = 0,         // every file sent, or fetched and booked (or nothing was waiting)
  LeftWaiting = 1,  // something was refused or left waiting; the summary names it
  NoLink = 2,       // could not connect or open the business day
  LocalFault = 3,   // settings, cipher library, public key, database or disk
};

// The one mapping from how an exchange ended to the run's exit status; the README's table is
// checked against it.
RunStatus StatusOf(const ExchangeOutcome& outcome);

// The reason the summary gives for an outcome that ends the run.
QString ReasonOf(const ExchangeOutcome& outcome);

}  // namespace vanlink::console
