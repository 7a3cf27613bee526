#pragma once

#include "temp_station.h"

#include <QString>

// Puts the station's cipher library (built into STATION_BUILD_DIR) into a test station folder,
// with a VAN host key pair made for the tests: vanhost.pub.pem beside the library and the
// private key as test-vanhost.key.pem in the same folder, whose path goes to privateKeyPath.
// One pair is generated per test process and copied, as making a 2048-bit key takes a while.
void InstallCipher(const TempStation& station, QString* privateKeyPath = nullptr);

// Replaces the station's vanhost.pub.pem with the public key of a fresh pair the VAN host does not
// hold, as a station given the wrong key file has.
void InstallForeignPublicKey(const TempStation& station);

// The file name of the private key InstallCipher writes into the station folder.
inline constexpr char16_t kTestHostKeyFile[] = u"test-vanhost.key.pem";
