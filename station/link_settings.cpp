/*
 * Reads and writes the link settings kept in config.ini and com_cfg.ini. LoadSettings reads both
 * files through ReadOrNo, which gives "NO" for anything it cannot get, and shows at most one box
 * per file. The Save functions write only after their input passes HostAddressFault and PortFault,
 * or after the file is found usable.
 */
#include "link_settings.h"

#include "cp949.h"
#include "ini_file.h"

#include <QRegularExpression>

namespace station {
namespace {

// Section and key names that contain Korean text are encoded to CP949 so they compare with the
// file's raw bytes.
const QByteArray kBranchSection = cp949::Encode(u"지점");
const QByteArray kNo = QByteArrayLiteral("NO");

QByteArray ReadOrNo(const IniRead& file, QByteArrayView section, QByteArrayView key) {
  // A file that was not read and a missing key both give kNo, and so does a value that is itself
  // NO; the callers test only for kNo.
  if (file.state != IniRead::State::Read) return kNo;
  return file.ini.value(section, key).value_or(kNo);
}

}  // namespace

std::optional<int> ParsePortText(QByteArrayView text) {
  bool ok = false;
  // The view is copied into a QByteArray and parsed in base 10: "8080" gives 8080, while empty
  // text or "80x" gives nullopt.
  const int value = QByteArray(text.data(), text.size()).toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

LinkSettings LoadSettings(const StationRoot& root, MessageBoxes& boxes) {
  LinkSettings s;
  // A file that exists but cannot be used is named in its own box instead of the general one,
  // which would send the clerk to the wrong file.
  const IniRead config = IniFile::read(root.configIni());
  s.van_user_code = ReadOrNo(config, kBranchSection, "VOREL_CODE");
  s.van_password = ReadOrNo(config, kBranchSection, "VOREL_PASS");
  s.bank_code = ReadOrNo(config, kBranchSection, cp949::Encode(u"은행코드"));
  s.firm_kind = ReadOrNo(config, kBranchSection, cp949::Encode(u"도람구분"));
  if (!config.usable())
    boxes.warning(UnusableIniText(root.configIni(), config));
  else if (s.van_user_code == kNo || s.van_password == kNo || s.bank_code == kNo)
    boxes.information(QString::fromUtf8(kUnreadableIniText), BoxButton::Yes);

  const IniRead comCfg = IniFile::read(root.comCfgIni());
  s.host_address = ReadOrNo(comCfg, "TCP/IP", "Ip Address");
  const QByteArray portText = ReadOrNo(comCfg, "TCP/IP", "Port No");
  // Without an address or a port, the host is set to "0" and the port to 0, and the early return
  // skips the port check so that only one box is shown.
  if (s.host_address == kNo || portText == kNo) {
    s.host_address = QByteArrayLiteral("0");
    s.host_port = 0;
    if (!comCfg.usable())
      boxes.warning(UnusableIniText(root.comCfgIni(), comCfg));
    else
      boxes.information(QString::fromUtf8(kUnreadableIniText), BoxButton::Yes);
    return s;
  }
  if (const auto port = ParsePortText(portText)) {
    s.host_port = *port;
  } else {
    s.host_port = 0;
    boxes.information(QString::fromUtf8(kBadPortText), BoxButton::Yes);
  }
  return s;
}

std::optional<QString> HostAddressFault(const QString& host) {
  // Digits and dots only make an IPv4 address or nothing; RFC 1123 names otherwise.
  static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
  static const QRegularExpression quad(
      QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
  static const QRegularExpression name(
      QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9](["
                     "A-Za-z0-9-]{0,61}"
                     "[A-Za-z0-9])?)*$"));
  bool ok = name.match(host).hasMatch();
  if (numeric.match(host).hasMatch()) {
    const auto parts = quad.match(host);
    ok = parts.hasMatch();
    for (int i = 1; ok && i <= 4; ++i) ok = parts.captured(i).toInt() <= 255;
  }
  if (ok) return std::nullopt;
  return QStringLiteral(
      "VAN 호스트 주소는 IP 주소(예: 10.1.2.3)나 호스트 이름입니다. 포트는 Port 번호에 따로 "
      "적습니다.");
}

std::optional<QString> PortFault(const QString& port) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
  // "0" and "65536" are refused, while "00080" passes as 80, since only the number of digits and
  // the value are checked.
  if (digits.match(port).hasMatch() && port.toInt() >= 1 && port.toInt() <= 65535)
    return std::nullopt;
  return QStringLiteral("Port 번호는 1~65535 사이의 숫자입니다.");
}

bool SaveLinkAddress(const StationRoot& root, const QString& host, const QString& port,
                     QString* error) {
  // The host's fault is reported first, and nothing is written while either fault stands.
  for (const auto& fault : {HostAddressFault(host), PortFault(port)}) {
    if (!fault) continue;
    if (error) *error = *fault;
    return false;
  }
  return WriteIniTexts(root.comCfgIni(), QStringLiteral("TCP/IP"),
                       {{QStringLiteral("Ip Address"), host}, {QStringLiteral("Port No"), port}},
                       error);
}

bool SaveVanPassword(const StationRoot& root, QByteArrayView password, QString* error) {
  IniRead current = IniFile::read(root.configIni());
  if (!current.usable()) {
    if (error) *error = UnusableIniText(root.configIni(), current);
    return false;
  }
  current.ini.setValue(kBranchSection, "VOREL_PASS", password);
  return current.ini.save(root.configIni(), error);
}

}  // namespace station
