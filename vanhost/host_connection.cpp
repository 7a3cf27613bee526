#include "host_connection.h"

#include <QTimer>
#include <cstring>

#include "accepted_keys.h"
#include "transcript.h"

namespace vanhost {
namespace {

constexpr QByteArrayView kKeyAccepted = "S00002OK";
constexpr QByteArrayView kKeyRefused = "S00002NO";

QList<QByteArray> CutIntoPieces(const QByteArray& bytes, const QList<int>& sizes) {
  QList<QByteArray> pieces;
  qsizetype pos = 0;
  for (const int size : sizes) {
    if (pos >= bytes.size()) break;
    pieces += bytes.mid(pos, size);
    pos += size;
  }
  if (pos < bytes.size()) pieces += bytes.mid(pos);
  return pieces;
}

}  // namespace

HostConnection::HostConnection(QTcpSocket* socket, const vanhost_cipher::HostKey& key,
                               const HostOptions& options, Transcript& transcript, QObject* parent)
    : QObject(parent),
      socket_(socket),
      key_(key),
      options_(options),
      transcript_(transcript),
      conversation_(
          {options.data_message_type, options.opening_window_seconds, options.clock_offset_seconds},
          StationRegistry(options.data_dir + QStringLiteral("/registry.ini")),
          EntryStore(options.data_dir), transcript) {
  socket_->setParent(this);
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  transcript_.write("CONNECT", socket_->peerAddress().toString().toUtf8() + ':' +
                                   QByteArray::number(socket_->peerPort()));
  connect(socket_, &QTcpSocket::readyRead, this, &HostConnection::readBytes);
  connect(socket_, &QTcpSocket::disconnected, this, &HostConnection::socketGone);
  idle_.setSingleShot(true);
  idle_.setInterval(std::chrono::seconds(options.idle_seconds));
  connect(&idle_, &QTimer::timeout, this, &HostConnection::closeIdle);
  idle_.start();
}

HostConnection::~HostConnection() = default;

void HostConnection::readBytes() {
  idle_.start();
  if (closing_) {
    socket_->readAll();
    return;
  }
  reader_.append(socket_->readAll());
  if (key_refused_) {
    if (reader_.pendingSize() > 0) closeNow("bytes after a refused key");
    return;
  }
  if (!channel_) takeKeyFrame();
  if (channel_) takeBlocks();
}

void HostConnection::takeKeyFrame() {
  const StationFrameReader::Result key = reader_.takeKeyFrame();
  if (key.status == StationFrameReader::Status::NeedMore) return;
  if (key.status == StationFrameReader::Status::Unreadable) return closeUnreadable(key.reason);
  const std::optional<vanhost_cipher::SessionSecret> secret =
      key_.Unwrap(std::string_view(key.bytes.constData(), key.bytes.size()));
  if (!secret || options_.faults.refuse_key) {
    transcript_.write("KEY", secret ? QByteArrayLiteral("refused on purpose")
                                    : QByteArrayLiteral("unreadable key text, refused"));
    key_refused_ = true;
    socket_->write(kKeyRefused.data(), kKeyRefused.size());
    transcript_.write("KEY", "reply " + kKeyRefused.toByteArray());
    return;
  }
  // A key accepted once is never accepted again: a replayed session is refused at its key. The
  // ledger keeps the key itself, not its text: base64 spells one key in several ways.
  const AcceptedKeys accepted(options_.data_dir, options_.key_file);
  const QByteArray sessionKey(reinterpret_cast<const char*>(secret->data()),
                              static_cast<qsizetype>(secret->size()));
  QString error;
  if (accepted.seenBefore(sessionKey, &error) || !accepted.remember(sessionKey, &error)) {
    transcript_.write("KEY", error.isEmpty() ? QByteArrayLiteral("replayed session key, refused")
                                             : "key ledger unusable, refused: " + error.toUtf8());
    key_refused_ = true;
    socket_->write(kKeyRefused.data(), kKeyRefused.size());
    transcript_.write("KEY", "reply " + kKeyRefused.toByteArray());
    return;
  }
  channel_ = std::make_unique<vanhost_cipher::HostChannel>(*secret);
  socket_->write(kKeyAccepted.data(), kKeyAccepted.size());
  transcript_.write("KEY", "accepted, reply " + kKeyAccepted.toByteArray());
}

void HostConnection::takeBlocks() {
  while (!closing_) {
    const StationFrameReader::Result block = reader_.takeBlock();
    if (block.status == StationFrameReader::Status::NeedMore) return;
    if (block.status == StationFrameReader::Status::Unreadable)
      return closeUnreadable(block.reason);
    const std::optional<vanhost_cipher::PlainMessage> plain = channel_->OpenFromStation(
        reinterpret_cast<const std::uint8_t*>(block.bytes.constData()), block.bytes.size());
    if (!plain) return closeUnreadable("payload does not open under the session key");
    handleMessage(TextUpToZero(QByteArray(reinterpret_cast<const char*>(plain->data()),
                                          static_cast<qsizetype>(plain->size()))));
  }
}

void HostConnection::handleMessage(const QByteArray& text) {
  const int n = ++requests_;
  transcript_.write("C2S", Transcript::Masked(text));
  const FaultOptions& f = options_.faults;
  if (f.drop_at == n) return closeNow("dropped at request " + QByteArray::number(n));
  std::optional<QByteArray> refusal;
  if (f.refuse_at == n) refusal = f.refuse_code;
  const ConversationStep step = conversation_.handle(text, refusal);
  if (f.silent_at == n) {
    transcript_.write("INJECT", "silent at request " + QByteArray::number(n));
  } else {
    QByteArray merged;
    for (qsizetype i = 0; i < step.replies.size(); ++i) {
      transcript_.write("S2C", step.replies[i]);
      const QByteArray frame = frameFor(step.replies[i], f.corrupt_at == n && i == 0);
      if (f.merge_at == n)
        merged += frame;
      else
        queueSend(frame);
    }
    if (!merged.isEmpty()) queueSend(merged);
  }
  if (step.close) closeUnreadable("message not understood");
}

QByteArray HostConnection::frameFor(const QByteArray& text, bool corrupt) {
  vanhost_cipher::PlainMessage plain{};
  std::memcpy(plain.data(), text.constData(), qMin<std::size_t>(text.size(), plain.size()));
  vanhost_cipher::SealedMessage sealed = channel_->SealForStation(plain);
  if (corrupt) {
    sealed[100] ^= 0x01;
    transcript_.write("INJECT", "corrupted the payload of the reply above");
  }
  QByteArray frame = QByteArrayLiteral("D01040");
  frame.append(reinterpret_cast<const char*>(sealed.data()), static_cast<qsizetype>(sealed.size()));
  return frame;
}

void HostConnection::queueSend(const QByteArray& bytes) {
  pieces_ += CutIntoPieces(bytes, options_.faults.split_sizes);
  if (!writing_) writeNextPiece();
}

void HostConnection::writeNextPiece() {
  if (pieces_.isEmpty() || socket_->state() != QAbstractSocket::ConnectedState) {
    writing_ = false;
    pieces_.clear();
    if (closing_ && !ended_) socket_->disconnectFromHost();
    return;
  }
  writing_ = true;
  socket_->write(pieces_.takeFirst());
  socket_->flush();
  QTimer::singleShot(options_.faults.split_delay_ms, this, &HostConnection::writeNextPiece);
}

void HostConnection::closeUnreadable(const QByteArray& reason) {
  transcript_.write("UNREADABLE", reason);
  closeNow(reason);
}

void HostConnection::closeNow(const QByteArray& reason) {
  if (closing_) return;
  closing_ = true;
  close_reason_ = reason;
  if (!writing_) socket_->disconnectFromHost();
}

void HostConnection::closeIdle() {
  const QByteArray reason =
      "idle: nothing from the station for " + QByteArray::number(options_.idle_seconds) + " s";
  transcript_.write("IDLE", reason);
  closeNow(reason);
}

void HostConnection::socketGone() {
  if (ended_) return;
  ended_ = true;
  idle_.stop();
  if (reader_.pendingSize() > 0 && !closing_)
    transcript_.write("UNREADABLE", QByteArray::number(reader_.pendingSize()) +
                                        " bytes of an incomplete frame at disconnect");
  conversation_.connectionEnded();
  if (channel_) {
    const std::vector<std::uint64_t> missing = channel_->MissingStationCounters();
    if (!missing.empty()) {
      QByteArray list;
      for (const std::uint64_t c : missing)
        list += (list.isEmpty() ? "" : ",") + QByteArray::number(c);
      transcript_.write("FAULT", "station frames never arrived, counters " + list);
    }
  }
  // The last line of every connection, so a test that waits for it sees the whole connection.
  transcript_.write("CLOSE",
                    closing_ ? close_reason_ : QByteArrayLiteral("station closed the connection"));
  Q_EMIT finished();
}

}  // namespace vanhost
