// 파일송수신내역조회: the entry the shell's launcher calls with one (always null) argument.
#include "windows/history_window.h"

extern "C" __attribute__((visibility("default"))) void p_xferloglist(const char* /*argument*/) {
  modules::RunHistoryModule();
}
