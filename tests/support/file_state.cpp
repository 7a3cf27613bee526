/*
 * Maps each FileState to the lower-case name used to pick test cases.
 */
#include "file_state.h"

const char* StateName(FileState state) {
  switch (state) {
    case FileState::Missing:
      return "missing";
    case FileState::Empty:
      return "empty";
    case FileState::Garbage:
      return "garbage";
    case FileState::Unreadable:
      return "unreadable";
  }
  return "";
}
