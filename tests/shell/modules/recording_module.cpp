// A stand-in for the station's module libraries: every entry notes its call and whether its
// argument was null in module-calls.txt beside the library, so a test sees which library ran.
// The branch registration entry also plays the module's change of config.ini: it moves a prepared
// config.next over config.ini.
#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void NoteCall(const char* entry, const char* argument) {
  const std::string file = OwnFolder() + "/module-calls.txt";
  if (FILE* out = std::fopen(file.c_str(), "a")) {
    std::fprintf(out, "%s %s\n", entry, argument ? "value" : "null");
    std::fclose(out);
  }
}

}  // namespace

#define RECORDING_ENTRY(name)                                                         \
  extern "C" __attribute__((visibility("default"))) void name(const char* argument) { \
    NoteCall(#name, argument);                                                        \
  }

RECORDING_ENTRY(p_custreg)
RECORDING_ENTRY(p_svcreg)
RECORDING_ENTRY(p_grpreg)
RECORDING_ENTRY(p_massdep)
RECORDING_ENTRY(p_masswdr)
RECORDING_ENTRY(p_depgroup)
RECORDING_ENTRY(p_wdrgroup)
RECORDING_ENTRY(p_xferloglist)
RECORDING_ENTRY(p_cxferloglist)

extern "C" __attribute__((visibility("default"))) void p_brnreg(const char* argument) {
  NoteCall("p_brnreg", argument);
  const std::string folder = OwnFolder();
  std::rename((folder + "/config.next").c_str(), (folder + "/config.ini").c_str());
}
