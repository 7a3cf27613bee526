// 지점등록: the entry the shell's launcher calls with one (always null) argument.
#include "windows/branch_window.h"

extern "C" __attribute__((visibility("default"))) void p_brnreg(const char* /*argument*/) {
  modules::RunBranchModule();
}
