// 거래처등록: the entry the shell's launcher calls with one (always null) argument.
#include "custreg/customer_window.h"

extern "C" __attribute__((visibility("default"))) void p_custreg(const char* /*argument*/) {
  modules::RunCustomerModule();
}
