/*
 * Chooses the file the station library reads the host public key from. The configured system copy
 * is used only when the library sits in the package folder and that copy exists. Otherwise the key
 * file beside the library is used. Folders are compared after realpath resolves their links.
 */
#include "host_key_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vr_rsa_seed {
namespace {

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  // A path that cannot be resolved gives an empty string.
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

bool SameFolder(const std::string& a, const std::string& b) {
  const std::string resolved = Resolved(a);
  // A failed resolve never matches, so two missing folders are not taken for the same folder.
  return !resolved.empty() && resolved == Resolved(b);
}

bool Present(const std::string& path) {
  struct stat info {};
  // A path counts as present unless stat reports that it or a parent does not exist; a file that
  // exists but stat cannot reach (e.g. EACCES) is still chosen.
  return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

std::string HostPublicKeyPath(const std::string& libraryFolder, const std::string& packageFolder,
                              const std::string& configuredKey) {
  if (SameFolder(libraryFolder, packageFolder) && Present(configuredKey)) return configuredKey;
  // With no folder known, the bare file name is resolved against the working directory.
  return libraryFolder.empty() ? std::string(kHostKeyFile) : libraryFolder + '/' + kHostKeyFile;
}

std::string HostPublicKeyPath(const std::string& libraryFolder) {
  return HostPublicKeyPath(libraryFolder, KELMARFB_PROGRAM_FOLDER, kConfiguredHostKey);
}

bool IsPackageProgramFolder(const std::string& libraryFolder) {
  return SameFolder(libraryFolder, KELMARFB_PROGRAM_FOLDER);
}

}  // namespace vr_rsa_seed
