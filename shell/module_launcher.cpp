/*
 * Maps module and program names to files in the program folder. It can load a shared library, call
 * one named entry and unload the library, or start a program as a detached process. Both launch
 * paths refuse a name that fails IsSafePathComponent or that names no existing regular file, and
 * they do so before anything is loaded or started.
 */
#include "module_launcher.h"

#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>

namespace shell {
namespace {

// The suffix test ignores case, so "CUSTREG.DLL" becomes "CUSTREG". A name without the suffix
// passes through unchanged, which means "custreg" also maps to libcustreg.so.
QString WithoutSuffix(const QString& fileName, const QString& suffix) {
  return fileName.endsWith(suffix, Qt::CaseInsensitive) ? fileName.chopped(suffix.size())
                                                        : fileName;
}

}  // namespace

QString ModuleLibraryPath(const station::StationRoot& root, const QString& fileName) {
  return root.programFile(QStringLiteral("lib") + WithoutSuffix(fileName, QStringLiteral(".dll")) +
                          QStringLiteral(".so"));
}

QString ProgramPath(const station::StationRoot& root, const QString& fileName) {
  return root.programFile(WithoutSuffix(fileName, QStringLiteral(".exe")));
}

ModuleCallResult CallModule(const station::StationRoot& root, const QString& fileName,
                            const QString& entryName) {
  // The name is checked before any path is built from it, so separators or similar parts never
  // reach programFile.
  if (!station::IsSafePathComponent(fileName)) return ModuleCallResult::NotLoaded;
  const QString path = ModuleLibraryPath(root, fileName);
  // An absolute path keeps the loader from looking anywhere else.
  if (!QFileInfo(path).isFile()) return ModuleCallResult::NotLoaded;
  QLibrary library(path);
  if (!library.load()) return ModuleCallResult::NotLoaded;
  // The entry name is passed to resolve as Latin-1. resolve returns null when the library exports
  // no such symbol.
  const auto entry =
      reinterpret_cast<ModuleEntry>(library.resolve(entryName.toLatin1().constData()));
  const bool found = entry != nullptr;
  // The call runs synchronously, so the unload below only happens after the module's entry has
  // returned.
  if (found) entry(nullptr);
  // The library is unloaded whether or not the entry was found. Once it is unloaded, the resolved
  // pointer must not be used again.
  library.unload();
  return found ? ModuleCallResult::Called : ModuleCallResult::EntryMissing;
}

bool StartDetachedProgram(const station::StationRoot& root, const QString& fileName) {
  if (!station::IsSafePathComponent(fileName)) return false;
  const QString path = ProgramPath(root, fileName);
  if (!QFileInfo(path).isFile()) return false;
  // The started program works on this shell's station folder, wherever its own pointer leads.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(station::StationRoot::kRootVariable), root.path());
  // startDetached uses the program, working directory and environment set on this object. The new
  // process outlives the local QProcess.
  QProcess process;
  process.setProgram(path);
  process.setWorkingDirectory(root.path());
  process.setProcessEnvironment(environment);
  return process.startDetached();
}

}  // namespace shell
