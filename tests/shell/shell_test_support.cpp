/*
 * Sets up a temporary station for shell tests and reads back what happened there. It writes a
 * solid-colour JPEG, copies a module library, and writes a shell script program, each at the path
 * the shell itself computes. It then reads the module's call log and this process's mapped
 * libraries. ProgramMarker names the file the script writes, which exists only after the program
 * has run.
 */
#include "shell_test_support.h"

#include "module_launcher.h"

#include <QFile>
#include <QImage>
#include <QTextStream>

#include <stdexcept>

namespace shelltest {

void WritePicture(const TempStation& st, const QString& relative) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(0, 64, 128));
  // Any save failure throws, so a test stops at setup instead of failing later on a missing
  // picture.
  if (!image.save(st.path(relative), "JPG")) throw std::runtime_error("cannot write picture");
}

void InstallModule(const TempStation& st, const QString& dllName, Module module) {
  const QString source = QStringLiteral(SHELL_TEST_MODULE_DIR) +
                         (module == Module::Recording ? QStringLiteral("/librecording_module.so")
                                                      : QStringLiteral("/libno_entry_module.so"));
  const QString target = shell::ModuleLibraryPath(st.root(), dllName);
  // QFile::copy does not overwrite an existing file, so a library left by an earlier install is
  // removed first.
  QFile::remove(target);
  if (!QFile::copy(source, target)) throw std::runtime_error("cannot install module");
}

QStringList ModuleCalls(const QString& folder) {
  QFile file(folder + QStringLiteral("/module-calls.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A missing file gives an empty list, the same as no calls. Empty lines, including the one after
  // a final newline, are dropped.
  return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool LibraryMapped(const QString& path) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) throw std::runtime_error("no /proc/self/maps");
  // A plain substring test over the whole maps text, so any mapping whose line contains the path
  // counts.
  return QString::fromLocal8Bit(maps.readAll()).contains(path);
}

void InstallProgram(const QString& folder, const QString& exeName) {
  const QString path = shell::ProgramPath(station::StationRoot(folder), exeName);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write program stand-in");
  // $# is the argument count and $0 is the script's own path, so the marker lands beside the
  // program.
  file.write(QByteArrayLiteral("#!/bin/sh\necho \"$# $(pwd)\" > \"$0.started\"\n"));
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramMarker(const QString& folder, const QString& exeName) {
  return shell::ProgramPath(station::StationRoot(folder), exeName) + QStringLiteral(".started");
}

}  // namespace shelltest
