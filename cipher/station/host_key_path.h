#pragma once

#include <string>

namespace vr_rsa_seed {

// The administrator's copy of the VAN host's public key: apart from the programs, so that an
// upgrade or removal of the package leaves it where it is.
inline constexpr char kConfiguredHostKey[] = "/etc/kelmarfb/vanhost.pub.pem";
inline constexpr char kHostKeyFile[] = "vanhost.pub.pem";

// The file the VAN host's public key is read from for the cipher library in libraryFolder:
// configuredKey when the library is the installed one (libraryFolder is packageFolder, compared
// with links resolved) and configuredKey is there, even if it cannot be read, so that an
// unreadable key is named rather than passed over for another; else vanhost.pub.pem in
// libraryFolder. A build or a copy elsewhere never takes the installed station's key by chance.
std::string HostPublicKeyPath(const std::string& libraryFolder, const std::string& packageFolder,
                              const std::string& configuredKey);

// The same for this build's package program folder and kConfiguredHostKey.
std::string HostPublicKeyPath(const std::string& libraryFolder);
// Whether libraryFolder is this build's package program folder, where the administrator puts the
// key into kConfiguredHostKey.
bool IsPackageProgramFolder(const std::string& libraryFolder);

}  // namespace vr_rsa_seed
