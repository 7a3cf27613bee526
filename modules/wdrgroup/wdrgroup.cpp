// 대량출금 그룹: the entry the shell's launcher calls with one (always null) argument.
#include "windows/prepare_window.h"

extern "C" __attribute__((visibility("default"))) void p_wdrgroup(const char* /*argument*/) {
  modules::RunGroupPrepareModule(station::Direction::Withdrawal);
}
