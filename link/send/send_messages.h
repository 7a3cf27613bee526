#pragma once

#include "send/send_file_reader.h"
#include "session/link_buffers.h"

#include <QByteArrayView>
#include <array>

namespace vanlink {

// The send flow's messages, written as text into a zero-filled message buffer. Each builder
// returns the length of the text. sender_id and receiver_id take at most the first four bytes of
// their setting and are not padded; sent_at is the 14-digit "yyyymmddhhnnss".

struct SendHeaderFields {
  char kind_code;
  QByteArrayView van_user_code;
  QByteArrayView bank_code;
  QByteArrayView sent_at;
};

// 0700/100: the send request of one file, block number 1, no records.
int BuildSendRequest(MessageBuffer& out, const SendHeaderFields& header);

// 0710/100: one data block; `block_no` counts this block.
int BuildDataBlock(MessageBuffer& out, const SendHeaderFields& header, int records, int block_no,
                   const std::array<char, kBlockDataLength>& data);

// 0800/800: the individual end of one file, with its block and record counts.
int BuildIndividualEnd(MessageBuffer& out, QByteArrayView van_user_code, QByteArrayView sent_at,
                       int block_no, int record_count);

// 0800/900: the total end of the run.
int BuildTotalEnd(MessageBuffer& out, QByteArrayView van_user_code, QByteArrayView sent_at,
                  int block_no);

}  // namespace vanlink
