// Each of the station's modules loaded through the shell's launcher, as a clerk's menu command
// loads it: the library from the program folder, the entry called with a null argument, the
// module's window shown modally over the station, the library unloaded after it closes.
#include "module_launcher.h"
#include "shell_test_support.h"
#include "temp_station.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>

inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

struct ModuleCase {
  const char* dll;
  const char* entry;
  const char* window;  // objectName of the module's window
  const char* title;
};

const ModuleCase kModules[] = {
    {"massdep.dll", "p_massdep", "TMassDepFrm", "대량입금 이체파일 작성"},
    {"masswdr.dll", "p_masswdr", "TMassWdrFrm", "대량출금 이체파일 작성"},
    {"xferlog.dll", "p_xferloglist", "TXferLogFrm", "파일송수신내역조회"},
    {"cxferlog.dll", "p_cxferloglist", "TXferLogFrm", "파일송수신내역조회"},
    {"brnreg.dll", "p_brnreg", "TBranchFrm", "지점등록"},
    {"svcreg.dll", "p_svcreg", "TSvcRegFrm", "서비스등록"},
    {"custreg.dll", "p_custreg", "TCustRegFrm", "거래처등록"},
    {"grpreg.dll", "p_grpreg", "TGrpRegFrm", "그룹등록"},
    {"depgroup.dll", "p_depgroup", "TDepGroupFrm", "대량입금 그룹 이체파일 작성"},
    {"wdrgroup.dll", "p_wdrgroup", "TWdrGroupFrm", "대량출금 그룹 이체파일 작성"},
};

// Closes whatever modal window comes up and notes its name and title.
class ModalCloser : public QObject {
 public:
  ModalCloser() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      seen << modal->objectName() + u'|' + modal->windowTitle();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    timer_.start(50);
  }
  QStringList seen;

 private:
  QTimer timer_;
};

TEST(ModuleLaunch, EveryModuleOpensItsWindowOverTheStationAndIsUnloaded) {
  TempStation st;
  st.writeConfigIni({{u"도람구분"_qs, u"1"_qs}, {u"VOREL_CODE"_qs, u"AB12"_qs}});
  st.createDatabase();
  // The module finds the station folder the way the programs the shell starts find it.
  qputenv("KELMARFB_ROOT", st.path().toLocal8Bit());
  for (const ModuleCase& m : kModules) {
    const QString dll = QString::fromLatin1(m.dll);
    const QString library = shell::ModuleLibraryPath(st.root(), dll);
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(
        shell::ModuleLibraryPath(station::StationRoot(u"" STATION_BUILD_DIR ""_qs), dll), library))
        << m.dll;
    ModalCloser closer;
    EXPECT_EQ(shell::CallModule(st.root(), dll, QString::fromLatin1(m.entry)),
              shell::ModuleCallResult::Called);
    EXPECT_EQ(closer.seen,
              QStringList{QString::fromLatin1(m.window) + u'|' + QString::fromUtf8(m.title)})
        << m.dll;
    EXPECT_FALSE(shelltest::LibraryMapped(library)) << m.dll;
  }
  qunsetenv("KELMARFB_ROOT");
}

}  // namespace
