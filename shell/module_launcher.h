#pragma once

#include "station_root.h"

#include <QString>

// Module libraries and outside programs are found in the program folder only, by their file names
// in this platform's form; the library search path, a command shell and the writable station
// folder play no part.
namespace shell {

// "custreg.dll" -> "<program folder>/libcustreg.so"
QString ModuleLibraryPath(const station::StationRoot& root, const QString& fileName);
// "linkcfg.exe" -> "<program folder>/linkcfg"
QString ProgramPath(const station::StationRoot& root, const QString& fileName);

// The entry every module exports: one text argument, which the shell always passes as null.
using ModuleEntry = void (*)(const char* argument);

enum class ModuleCallResult { Called, EntryMissing, NotLoaded };

// Loads the library, calls the entry once with a null argument if it has one, and unloads the
// library again. Returns when the module has finished its work.
ModuleCallResult CallModule(const station::StationRoot& root, const QString& fileName,
                            const QString& entryName);

// Starts the program as a separate process with no arguments, in the station folder and told of it
// through KELMARFB_ROOT, without waiting for it. False when it could not be started.
bool StartDetachedProgram(const station::StationRoot& root, const QString& fileName);

}  // namespace shell
