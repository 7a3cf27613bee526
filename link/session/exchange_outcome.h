#pragma once

#include <QDateTime>
#include <QString>
#include <utility>

namespace vanlink {

// What ended.
enum class Exchange {
  Connection,  // the TCP connection to the VAN host
  Key,         // the session key frame and its "OK"
  Opening,     // 업무개시
  SendRun,     // the send list and 데이타 송신
  List,        // 목록 수신
  ReceiveRun,  // 데이타 수신
  Import,      // booking the fetched files
};

// Why it ended.
enum class Ending {
  Done,
  NothingToDo,    // nothing waiting, nothing listed
  RefusedByHost,  // the host answered no; host_code holds its reply code where it gave one
  NoAnswer,       // the host did not answer in time
  Dropped,        // the connection broke, or the host's message could not be read
  LocalFault,     // the station itself: see cause
  InDoubt,        // left in a state only the clerk can settle
};

// The station's own part in a local fault.
enum class LocalCause {
  None,
  Settings,             // com_cfg.ini, config.ini
  CipherLibrary,        // libVRRsaSeed.so missing, broken, or failing to encipher
  PublicKeyMissing,     // the VAN host's public key file is missing; detail names it
  PublicKeyUnreadable,  // it is there but this user may not read it; detail names it
  Clock,                // this computer's clock is too far from the host's (the link test)
  Database,             // the send list, a booking or an import could not be written
  Disk,                 // a send or receive file could not be read or written
};

// How one exchange ended, as the session reports it to its window besides the texts it shows.
struct ExchangeOutcome {
  ExchangeOutcome() = default;
  ExchangeOutcome(Exchange what, Ending why, QString code = {}, LocalCause local = LocalCause::None,
                  QString about = {})
      : exchange(what),
        ending(why),
        host_code(std::move(code)),
        cause(local),
        detail(std::move(about)) {}

  Exchange exchange = Exchange::Connection;
  Ending ending = Ending::Done;
  QString host_code;
  LocalCause cause = LocalCause::None;
  QString detail;  // the file or error the fault is about, for the reader
  // The host's time in its answer (sent_at of the opening's reply); invalid when it gave none.
  QDateTime host_time;
  // What the exchange moved before it ended: files and their records the host took (a send run),
  // files fetched and records booked (a receive run and its import).
  int files_sent = 0;
  int records_sent = 0;
  int files_received = 0;
  int records_received = 0;
};

}  // namespace vanlink
