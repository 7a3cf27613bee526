#pragma once

#include "message_boxes.h"
#include "station_root.h"

#include <QByteArray>

namespace station {

// The link program's settings. Values are kept as the file's bytes (CP949), since they go onto
// the wire as they stand.
struct LinkSettings {
  QByteArray van_user_code;  // "VOREL_CODE"
  QByteArray van_password;   // "VOREL_PASS"
  QByteArray bank_code;      // "은행코드"
  QByteArray firm_kind;      // "도람구분"
  QByteArray host_address;   // "Ip Address"
  int host_port = 0;         // "Port No"; 0 when missing or not a number
};

inline constexpr char kUnreadableIniText[] =
    "com_cfg.ini를 읽을수 없습니다!!!\n  종료 후 INI파일을 점검하세요!!!";
inline constexpr char kBadPortText[] =
    "com_cfg.ini의 Port정보오류. \n  종료 후 INI파일을 점검하세요!!!";

// Reads config.ini and com_cfg.ini, telling the clerk through `boxes` what is missing or wrong; a
// file that exists but cannot be used gives the defaults and a box that names it. Work goes on in
// every case.
LinkSettings LoadSettings(const StationRoot& root, MessageBoxes& boxes);

// The port text as the station takes it: an optional sign and decimal digits, nothing else.
std::optional<int> ParsePortText(QByteArrayView text);

// The VAN host's address as "Ip Address" takes it: an IPv4 address in dotted decimal or a host
// name, nothing else (no port, blank or path). The clerk's text of the fault, or nullopt.
std::optional<QString> HostAddressFault(const QString& host);
// "Port No": decimal digits for 1 to 65535.
std::optional<QString> PortFault(const QString& port);

// Writes "Ip Address" and "Port No" of com_cfg.ini's section "TCP/IP", each checked; every other
// byte of the file stays. A file that exists but cannot be used is not touched.
bool SaveLinkAddress(const StationRoot& root, const QString& host, const QString& port,
                     QString* error = nullptr);

// Writes "VOREL_PASS" of section "지점" in config.ini; every other byte of the file stays. A
// config.ini that exists but cannot be used is not touched: false, with the problem in *error.
bool SaveVanPassword(const StationRoot& root, QByteArrayView password, QString* error = nullptr);

}  // namespace station
