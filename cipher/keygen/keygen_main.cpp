// kelmar-keygen STATION_FOLDER PRIVATE_KEY_FILE
// Makes the VAN host's key pair: vanhost.pub.pem goes into the station folder beside the cipher
// library, the private key (readable by its owner only) to the file the host is started with.

#include "van_host_cipher.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s STATION_FOLDER PRIVATE_KEY_FILE\n", argv[0]);
    return 2;
  }
  const std::string stationFolder = argv[1];
  struct stat info {};
  if (stat(stationFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "kelmar-keygen: %s is not a folder\n", stationFolder.c_str());
    return 1;
  }
  std::string error;
  if (!vanhost_cipher::GenerateKeyPair(stationFolder + "/vanhost.pub.pem", argv[2], &error)) {
    std::fprintf(stderr, "kelmar-keygen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
