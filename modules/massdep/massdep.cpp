// 대량입금: the entry the shell's launcher calls with one (always null) argument.
#include "windows/prepare_window.h"

extern "C" __attribute__((visibility("default"))) void p_massdep(const char* /*argument*/) {
  modules::RunPrepareModule(station::Direction::Deposit);
}
