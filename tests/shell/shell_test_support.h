#pragma once

#include "temp_station.h"

#include <QString>
#include <QStringList>

// Helpers the shell's tests share: pictures, outside modules and programs in a test station.
namespace shelltest {

// A small JPEG picture at the path below the station root.
void WritePicture(const TempStation& st, const QString& relative);

// Copies one of the test module libraries (recording or without entry) into the station root under
// the library name the shell looks for ("custreg.dll" -> libcustreg.so).
enum class Module { Recording, NoEntry };
void InstallModule(const TempStation& st, const QString& dllName,
                   Module module = Module::Recording);

// The lines "entry null|value" the recording module wrote into the folder.
QStringList ModuleCalls(const QString& folder);

// True while a library of that path is mapped into this process.
bool LibraryMapped(const QString& path);

// An outside program stand-in in the folder, named as this platform names it ("vanlink.exe" ->
// vanlink): when run it writes "<argument count> <working folder>" into <name>.started beside it.
void InstallProgram(const QString& folder, const QString& exeName);
QString ProgramMarker(const QString& folder, const QString& exeName);

}  // namespace shelltest
