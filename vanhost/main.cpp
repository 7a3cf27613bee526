/*
 * Starts the host: parses options, creates the data folder, optionally writes a new key pair,
 * loads the private key, stores the given station passwords in registry.ini, then raises the
 * open-file limit and starts the server before the Qt event loop runs. Each setup step that fails
 * ends the program through Fail with exit code 2, before the server exists. The listening address
 * and port go to standard output and are flushed at once, so whatever reads that output gets them
 * before the event loop starts.
 */
#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "host_options.h"
#include "station_registry.h"
#include "van_host_cipher.h"
#include "van_host_server.h"

namespace {

// A chain's stations are served at once, a socket each: the soft limit on open files (often 1024)
// is raised to what the system allows.
void AllowManyConnections() {
  rlimit files{};
  // Raises the limit only when the soft limit is below the hard one; a failing getrlimit or
  // setrlimit leaves the limit as it was and is not reported.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

int Fail(const QString& text) {
  QTextStream(stderr) << "vanhost: " << text << Qt::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vanhost"));

  QString error;
  const std::optional<vanhost::HostOptions> options =
      vanhost::ParseHostOptions(QCoreApplication::arguments(), &error);
  if (!options) return Fail(error);
  if (!QDir().mkpath(options->data_dir)) return Fail(u"cannot create "_qs + options->data_dir);

  // The key pair is written before the private key is loaded, so LoadPem below reads the key just
  // generated.
  if (!options->generate_public_key.isEmpty()) {
    QDir().mkpath(QFileInfo(options->key_file).absolutePath());
    QDir().mkpath(QFileInfo(options->generate_public_key).absolutePath());
    std::string keyError;
    if (!vanhost_cipher::GenerateKeyPair(options->generate_public_key.toStdString(),
                                         options->key_file.toStdString(), &keyError))
      return Fail(u"key pair not written: "_qs + QString::fromStdString(keyError));
  }
  std::unique_ptr<vanhost_cipher::HostKey> key =
      vanhost_cipher::HostKey::LoadPem(options->key_file.toStdString());
  if (!key) return Fail(u"cannot read the private key "_qs + options->key_file);

  const vanhost::StationRegistry registry(options->data_dir + QStringLiteral("/registry.ini"));
  // Each password given in the options is hashed into registry.ini before the server starts; the
  // first one that cannot be written ends the program.
  for (const vanhost::StationPassword& s : options->stations) {
    if (!registry.setPassword(s.code, s.password, &error))
      return Fail(u"registry.ini not written: "_qs + error);
  }

  AllowManyConnections();
  // The server takes ownership of the key, so key is empty after this line and must not be used.
  vanhost::VanHostServer server(*options, std::move(key));
  if (!server.start(&error)) return Fail(error);
  std::printf("listening %s %u\n", server.address().toString().toLatin1().constData(),
              static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  return app.exec();
}
