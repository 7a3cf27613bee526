#include "transfer/result_codes.h"

#include "transfer/transfer_rows.h"

#include <QHash>
#include <QLatin1StringView>

namespace transfer {
namespace {

constexpr char kSentResultCode[] = "97";

// The banks' refusal reasons by result code, as a bank words them ({u"07"_qs, u"..."_qs}). None
// is known yet: a code not listed is still shown as a refusal with its code.
const QHash<QString, QString>& RefusalReasons() {
  static const QHash<QString, QString> reasons;
  return reasons;
}

}  // namespace

ResultClass ClassOfResult(bool has_result, const QString& result_code) {
  const QString code = result_code.trimmed();
  if (!has_result)
    return code == QLatin1StringView(kSentResultCode) ? ResultClass::Awaiting
                                                      : ResultClass::NotSent;
  return code == QLatin1StringView(kAcceptedResultCode) ? ResultClass::Accepted
                                                        : ResultClass::Refused;
}

QString ResultMeaning(bool has_result, const QString& result_code) {
  const QString code = result_code.trimmed();
  switch (ClassOfResult(has_result, code)) {
    case ResultClass::NotSent:
      return QStringLiteral("송신 전");
    case ResultClass::Awaiting:
      return QStringLiteral("송신 후 결과 대기");
    case ResultClass::Accepted:
      return QStringLiteral("정상 처리");
    case ResultClass::Refused:
      break;
  }
  const QString reason = RefusalReasons().value(code);
  const QString shown = code.isEmpty() ? QStringLiteral("없음") : code;
  return reason.isEmpty() ? QStringLiteral("은행 불능 (코드 %1)").arg(shown)
                          : QStringLiteral("은행 불능: %1 (코드 %2)").arg(reason, shown);
}

}  // namespace transfer
