#include "admin_fixture.h"

#include "cipher_fixture.h"
#include "file_modes.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <stdexcept>

namespace admintest {

InstalledPrograms::InstalledPrograms() {
  // InstallCipher works on a station folder; the program folder takes the same two files.
  TempStation source;
  InstallCipher(source);
  for (const QString& name : {u"libVRRsaSeed.so"_qs, u"vanhost.pub.pem"_qs}) {
    if (!QFile::copy(source.path(name), dir_.filePath(name)))
      throw std::runtime_error("cannot lay out the program folder");
    ::chmod(QFile::encodeName(dir_.filePath(name)).constData(), 0644);
  }
  ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
}

QString OwnGroupName() {
  const group* own = ::getgrgid(::getegid());
  if (!own) throw std::runtime_error("the process's group has no name");
  return QString::fromLocal8Bit(own->gr_name);
}

ListeningHost::ListeningHost() {
  if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen");
}

admin::StationSetup SetupFor(const QString& folder, quint16 port, const QString& firmKind) {
  admin::StationSetup s;
  s.folder = folder;
  s.van_code = u"DM01"_qs;
  s.van_password = u"van-pw1"_qs;
  s.bank_code = u"0880"_qs;
  s.firm_kind = firmKind;
  s.host = u"127.0.0.1"_qs;
  s.port = port;
  s.login_password = u"지점1234"_qs;
  s.group = OwnGroupName();
  return s;
}

admin::CheckOptions CheckOptionsForTests() {
  admin::CheckOptions options;
  options.group = OwnGroupName();
  // The link test runs the program folder's vanlink, which these folders do not hold; the tests
  // of the link test lay one out.
  options.prove_link = false;
  options.minimum_free_bytes = 1024 * 1024;
  return options;
}

QList<admin::CheckItem> Faults(const QList<admin::CheckLine>& lines) {
  QList<admin::CheckItem> faults;
  for (const auto& line : lines)
    if (!line.ok) faults << line.item;
  return faults;
}

QString Describe(const QList<admin::CheckLine>& lines) {
  QString text;
  for (const auto& line : lines) text += admin::FormatCheckLine(line) + u'\n';
  return text;
}

}  // namespace admintest
