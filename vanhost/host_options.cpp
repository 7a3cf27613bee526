/*
 * Turns the command line into HostOptions. QCommandLineParser declares every option with its
 * default, then each value is checked in turn, and the first bad one returns nullopt with its
 * message in error. Minutes become seconds, --clock becomes an offset from the system clock, and
 * each --station becomes a cp949-encoded code and password. The fault counts stay 0, meaning off,
 * unless given as 1 or more.
 */
#include "host_options.h"

#include <QDateTime>

#include <QCommandLineParser>

#include "cp949.h"

namespace vanhost {
namespace {

// The parsed value is written to out even when parsing fails. Only a number above 0 passes, so
// "0", "-3", "" and "x" all fail.
bool PositiveInt(const QString& text, int* out) {
  bool ok = false;
  *out = text.toInt(&ok);
  return ok && *out > 0;
}

// An option that was not given keeps its field's default and is no error.
bool ReadCount(const QCommandLineParser& parser, const QString& name, int* out, QString* error) {
  if (!parser.isSet(name)) return true;
  if (PositiveInt(parser.value(name), out)) return true;
  *error = QStringLiteral("--%1 needs a number of 1 or more").arg(name);
  return false;
}

}  // namespace

std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "VAN host simulator: serves many station connections at once on a TCP port, speaks the "
      "station's protocol, stores the files a station sends, makes their result files and serves "
      "them. With --port 0 the chosen port is printed first as \"listening <address> <port>\"."));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
       QStringLiteral("address"), QStringLiteral("127.0.0.1")},
      {QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one (default)."),
       QStringLiteral("port"), QStringLiteral("0")},
      {QStringLiteral("key"), QStringLiteral("The host's RSA private key (PEM). Required."),
       QStringLiteral("file")},
      {QStringLiteral("generate-key"),
       QStringLiteral("First write a fresh key pair: the public key to this file (the station's "
                      "cipher library reads vanhost.pub.pem beside itself), the private key to "
                      "--key."),
       QStringLiteral("public-pem")},
      {QStringLiteral("data"),
       QStringLiteral("Data folder: registry.ini, entries/, files/ (see README.md). Required."),
       QStringLiteral("folder")},
      {QStringLiteral("transcript"),
       QStringLiteral("Transcript file, one line per message (appended; default none)."),
       QStringLiteral("file")},
      {QStringLiteral("station"),
       QStringLiteral("Register a station before serving (repeatable); stored in registry.ini."),
       QStringLiteral("code:password")},
      {QStringLiteral("data-type"),
       QStringLiteral("Message type of the data messages: 0730 (default) or 0720 (the station "
                      "then counts the records from the message length)."),
       QStringLiteral("type"), QStringLiteral("0730")},
      {QStringLiteral("opening-window"),
       QStringLiteral("Refuse a business opening whose sent_at lies further than this many minutes "
                      "from the host's clock (default 10; 0 turns the check off)."),
       QStringLiteral("minutes"), QStringLiteral("10")},
      {QStringLiteral("idle-timeout"),
       QStringLiteral("Close a connection on which the station has sent nothing for this many "
                      "seconds, and say so in the transcript (default 300)."),
       QStringLiteral("seconds"), QStringLiteral("300")},
      {QStringLiteral("clock"),
       QStringLiteral(
           "Start the host's clock at this time (yyyymmddhhnnss); it runs on from there. "
           "Default: the system clock."),
       QStringLiteral("yyyymmddhhnnss")},
      {QStringLiteral("refuse-key"), QStringLiteral("Answer every key frame without \"OK\".")},
      {QStringLiteral("silent-at"),
       QStringLiteral("Do not answer the n-th request of a connection (counted from 1)."),
       QStringLiteral("n")},
      {QStringLiteral("refuse-at"),
       QStringLiteral("Answer the n-th request with --refuse-code instead of handling it."),
       QStringLiteral("n")},
      {QStringLiteral("refuse-code"),
       QStringLiteral("Response code for --refuse-at (two characters, default 99)."),
       QStringLiteral("code"), QStringLiteral("99")},
      {QStringLiteral("corrupt-at"),
       QStringLiteral("Flip a bit in the sealed payload of the first reply to the n-th request."),
       QStringLiteral("n")},
      {QStringLiteral("drop-at"),
       QStringLiteral("Close the connection when the n-th request arrives, without answering."),
       QStringLiteral("n")},
      {QStringLiteral("merge-at"),
       QStringLiteral("Send all replies to the n-th request (the list inquiry has two) in one "
                      "send; otherwise each reply is its own send."),
       QStringLiteral("n")},
      {QStringLiteral("split"),
       QStringLiteral("Send every reply frame in pieces of these sizes, e.g. 500,400,146; what is "
                      "left goes in one last piece."),
       QStringLiteral("sizes")},
      {QStringLiteral("split-delay"),
       QStringLiteral("Pause between pieces and between replies, in ms (default 40)."),
       QStringLiteral("ms"), QStringLiteral("40")},
  });
  // process prints and exits by itself for --help and for arguments the parser cannot take.
  parser.process(arguments);

  HostOptions o;
  if (!o.address.setAddress(parser.value(QStringLiteral("listen")))) {
    *error = QStringLiteral("--listen needs an IP address");
    return std::nullopt;
  }
  bool ok = false;
  // toUInt fails on negative and non-numeric text. 0 is accepted and means the listener picks a
  // free port.
  const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
  if (!ok || port > 65535) {
    *error = QStringLiteral("--port needs a number from 0 to 65535");
    return std::nullopt;
  }
  o.port = static_cast<quint16>(port);
  o.key_file = parser.value(QStringLiteral("key"));
  o.data_dir = parser.value(QStringLiteral("data"));
  // Neither option has a default, so an empty value means it was not given.
  if (o.key_file.isEmpty() || o.data_dir.isEmpty()) {
    *error = QStringLiteral("--key and --data are required");
    return std::nullopt;
  }
  o.transcript_file = parser.value(QStringLiteral("transcript"));
  o.generate_public_key = parser.value(QStringLiteral("generate-key"));
  for (const QString& s : parser.values(QStringLiteral("station"))) {
    const qsizetype colon = s.indexOf(u':');
    // colon <= 0 rejects a missing colon (-1) and an empty code, and a colon in the last place
    // rejects an empty password. For example, "A1:pw" gives code "A1" and password "pw", while
    // "A1:" fails; only the first colon splits, so a password may hold colons.
    if (colon <= 0 || colon == s.size() - 1) {
      *error = QStringLiteral("--station needs code:password");
      return std::nullopt;
    }
    o.stations += {station::cp949::Encode(s.left(colon)), station::cp949::Encode(s.mid(colon + 1))};
  }
  o.data_message_type = parser.value(QStringLiteral("data-type")).toLatin1();
  if (o.data_message_type != "0730" && o.data_message_type != "0720") {
    *error = QStringLiteral("--data-type is 0730 or 0720");
    return std::nullopt;
  }
  const int window = parser.value(QStringLiteral("opening-window")).toInt(&ok);
  if (!ok || window < 0) {
    *error = QStringLiteral("--opening-window needs minutes, 0 or more");
    return std::nullopt;
  }
  // For example, 10 minutes become 600 seconds; 0 stays 0 and turns the opening check off.
  o.opening_window_seconds = window * 60;
  const int idle = parser.value(QStringLiteral("idle-timeout")).toInt(&ok);
  if (!ok || idle < 1 || idle > 86400) {
    *error = QStringLiteral("--idle-timeout needs seconds, 1 to 86400");
    return std::nullopt;
  }
  o.idle_seconds = idle;
  if (parser.isSet(QStringLiteral("clock"))) {
    const QDateTime start = QDateTime::fromString(parser.value(QStringLiteral("clock")),
                                                  QStringLiteral("yyyyMMddHHmmss"));
    if (!start.isValid()) {
      *error = QStringLiteral("--clock needs yyyymmddhhnnss");
      return std::nullopt;
    }
    // The offset is the start time minus the system clock now. For example, a start one hour ahead
    // gives 3600; HostConversation::now adds it back, so the host's clock runs on from the given
    // time.
    o.clock_offset_seconds = QDateTime::currentDateTime().secsTo(start);
  }
  FaultOptions& f = o.faults;
  f.refuse_key = parser.isSet(QStringLiteral("refuse-key"));
  // The || chain stops at the first bad count, whose message ReadCount has already put in error.
  if (!ReadCount(parser, QStringLiteral("silent-at"), &f.silent_at, error) ||
      !ReadCount(parser, QStringLiteral("refuse-at"), &f.refuse_at, error) ||
      !ReadCount(parser, QStringLiteral("corrupt-at"), &f.corrupt_at, error) ||
      !ReadCount(parser, QStringLiteral("drop-at"), &f.drop_at, error) ||
      !ReadCount(parser, QStringLiteral("merge-at"), &f.merge_at, error))
    return std::nullopt;
  f.refuse_code = parser.value(QStringLiteral("refuse-code")).toLatin1();
  // A response code is always two characters, so any other length is refused.
  if (f.refuse_code.size() != 2) {
    *error = QStringLiteral("--refuse-code needs two characters");
    return std::nullopt;
  }
  if (parser.isSet(QStringLiteral("split"))) {
    // For example, "500,400,146" gives the sizes 500, 400 and 146. An empty piece, as in
    // "500,,146", fails PositiveInt and the whole option is refused.
    for (const QString& size : parser.value(QStringLiteral("split")).split(u',')) {
      int n = 0;
      if (!PositiveInt(size, &n)) {
        *error = QStringLiteral("--split needs sizes of 1 or more, separated by commas");
        return std::nullopt;
      }
      f.split_sizes += n;
    }
  }
  const int delay = parser.value(QStringLiteral("split-delay")).toInt(&ok);
  // 0 is allowed and means no pause between pieces.
  if (!ok || delay < 0) {
    *error = QStringLiteral("--split-delay needs a number of 0 or more");
    return std::nullopt;
  }
  f.split_delay_ms = delay;
  return o;
}

}  // namespace vanhost
