// 서비스등록: the entry the shell's launcher calls with one (always null) argument.
#include "svcreg/service_window.h"

extern "C" __attribute__((visibility("default"))) void p_svcreg(const char* /*argument*/) {
  modules::RunServiceModule();
}
