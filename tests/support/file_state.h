#pragma once

// How a station file is broken for a test of its reader.
enum class FileState { Missing, Empty, Garbage, Unreadable };

// "missing", "empty", "garbage", "unreadable": the unprivileged runs pick their cases by it.
const char* StateName(FileState state);
