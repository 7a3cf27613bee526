// 그룹등록: the entry the shell's launcher calls with one (always null) argument.
#include "grpreg/group_window.h"

extern "C" __attribute__((visibility("default"))) void p_grpreg(const char* /*argument*/) {
  modules::RunGroupModule();
}
