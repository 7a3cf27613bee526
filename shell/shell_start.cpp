/*
 * Runs the shell from login to exit. A rejected login returns 0 at once. After a good login, the
 * splash, the main window and the other windows are built on the stack in that order, and the
 * event loop runs until the main window emits closed. The application's quit-on-last-window
 * setting is switched off during the loop and restored afterwards.
 */
#include "shell_start.h"

#include "DataDeleteSrc.h"
#include "FlowSrc.h"
#include "HolySrc.h"
#include "Mainsrc.h"
#include "Passwdsrc.h"
#include "Splashsrc.h"
#include "aboutsrc.h"
#include "passchksrc.h"

#include <QApplication>

namespace shell {

int RunShell(const station::StationRoot& root, station::MessageBoxes& boxes) {
  TPasschkfrm login(root, boxes);
  // Any result other than Accepted (three wrong entries, Cancel or the close box) ends with exit
  // code 0 before any other window is built.
  if (login.exec() != QDialog::Accepted) return 0;

  TSplashfrm splash(root, boxes);
  splash.show();
  // The repaint draws the splash immediately, because the event loop is not running yet while the
  // windows below are constructed.
  splash.repaint();

  TMainfrm main(root, boxes);
  main.SetSplash(&splash);
  const TAboutFrm about(root, boxes);
  const TPasswdfrm passwd(root, boxes);
  const TFlowfrm flow(root, boxes);
  const TDataDeletefrm dataDelete(root, boxes);
  const THolyFrm holy(root, boxes);

  const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
  // With the setting off, closing or hiding other windows cannot end the loop; only the main
  // window's closed signal does. The queued connection makes quit run after the signal's emitter
  // has returned.
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&main, &TMainfrm::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  main.show();
  const int exitCode = QApplication::exec();
  QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);

  // The splash is hidden only after the loop has ended, just before the stack objects are
  // destroyed.
  splash.hide();
  return exitCode;
}

}  // namespace shell
