#pragma once

#include <QString>

// What a detail row's result code tells the clerk. The station knows three things of its own:
// "00" the bank paid, "97" the file was sent and its result has not come back, any other code
// the bank refused the account. A bank's own list of refusal reasons goes into one table in
// result_codes.cpp, and every window and export reads the meaning from here.
namespace transfer {

enum class ResultClass { NotSent, Awaiting, Accepted, Refused };

ResultClass ClassOfResult(bool has_result, const QString& result_code);

// "정상 처리", "송신 후 결과 대기", "은행 불능 (코드 07)" or, where the bank's reason is known,
// "은행 불능: 계좌 없음 (코드 07)"; "송신 전" for a row not yet sent.
QString ResultMeaning(bool has_result, const QString& result_code);

}  // namespace transfer
