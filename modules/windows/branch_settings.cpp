/*
 * Reads, checks and writes the branch's six settings across two ini files of the station root.
 * Reading takes each key from its section with an empty default. Checking tests the fields in a
 * fixed order and returns the first message that applies. Writing goes one file after the other.
 */
#include "windows/branch_settings.h"

#include "cp949.h"
#include "ini_file.h"

#include <QHostAddress>

namespace modules {
namespace {

const QString kBranch = QStringLiteral("지점");
const QString kTcpIp = QStringLiteral("TCP/IP");

bool AllOf(const QString& text, bool (*ok)(QChar)) {
  return std::all_of(text.begin(), text.end(), ok);
}
// ASCII digits only; QChar::isDigit would also take digits of other scripts.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsAlnum(QChar c) { return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Visible ASCII only: space, control characters and anything outside ASCII are refused.
bool IsPrintable(QChar c) { return c > u' ' && c < QChar(127); }

}  // namespace

BranchSettings ReadBranchSettings(const station::StationRoot& root) {
  auto config = [&root](const QString& key) {
    return station::ReadIniText(root.configIni(), kBranch, key, QString());
  };
  auto com = [&root](const QString& key) {
    return station::ReadIniText(root.comCfgIni(), kTcpIp, key, QString());
  };
  return {config(QStringLiteral("VOREL_CODE")), config(QStringLiteral("VOREL_PASS")),
          config(QStringLiteral("은행코드")),   config(QStringLiteral("도람구분")),
          com(QStringLiteral("Ip Address")),    com(QStringLiteral("Port No"))};
}

std::optional<QString> CheckBranchSettings(const BranchSettings& s) {
  // The VAN host knows the station by the first four characters of its code.
  if (s.van_code.size() < 4 || s.van_code.size() > 20 || !AllOf(s.van_code, IsAlnum))
    return QStringLiteral("VOREL 코드는 영문자와 숫자 4~20자리입니다.");
  // The password travels in a field of 10 characters.
  if (s.van_password.isEmpty() || s.van_password.size() > 10 || !AllOf(s.van_password, IsPrintable))
    return QStringLiteral("VOREL 비밀번호는 공백 없는 1~10자리입니다.");
  if (s.bank_code.size() < 3 || s.bank_code.size() > 4 || !AllOf(s.bank_code, IsDigit))
    return QStringLiteral("은행코드는 숫자 3~4자리입니다.");
  // Exactly one digit.
  if (s.firm_kind.size() != 1 || !IsDigit(s.firm_kind[0]))
    return QStringLiteral("도람구분은 숫자 한 자리입니다.");
  QHostAddress address;
  // setAddress alone also takes IPv6; requiring IPv4 and exactly three dots keeps to the four-part
  // form.
  if (!address.setAddress(s.host_address) || address.protocol() != QAbstractSocket::IPv4Protocol ||
      s.host_address.count(u'.') != 3)
    return QStringLiteral("IP 주소가 올바르지 않습니다 (예: 192.168.0.10).");
  bool ok = false;
  const int port = s.host_port.toInt(&ok);
  // The digit test comes on top of toInt, so only plain digits pass, and the range leaves 1 to
  // 65535: "0" and "65536" are refused.
  if (!ok || !AllOf(s.host_port, IsDigit) || port < 1 || port > 65535)
    return QStringLiteral("Port 번호는 1~65535입니다.");
  return std::nullopt;
}

// config.ini is written first. If it fails, com_cfg.ini is left alone; if com_cfg.ini fails,
// config.ini already holds the new keys. Either way error holds the failure.
bool WriteBranchSettings(const station::StationRoot& root, const BranchSettings& s,
                         QString* error) {
  // A file that exists but cannot be read keeps keys of other tools: it is never written over.
  return station::WriteIniTexts(root.configIni(), kBranch,
                                {{QStringLiteral("VOREL_CODE"), s.van_code},
                                 {QStringLiteral("VOREL_PASS"), s.van_password},
                                 {QStringLiteral("은행코드"), s.bank_code},
                                 {QStringLiteral("도람구분"), s.firm_kind}},
                                error) &&
         station::WriteIniTexts(root.comCfgIni(), kTcpIp,
                                {{QStringLiteral("Ip Address"), s.host_address},
                                 {QStringLiteral("Port No"), s.host_port}},
                                error);
}

}  // namespace modules
