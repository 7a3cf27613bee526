#pragma once

#include <QImage>
#include <QString>

// The station's default pictures and manual, drawn and written by the project itself: the package
// installs them in the program folder and the demo station uses them too.
namespace defaults {

QImage DrawSplash();  // splash.jpg: the splash window and the about box
QImage DrawTitle();   // kelmar-title.jpg: the main window
// The launcher icons of the shell and the link program.
QImage DrawShellIcon();
QImage DrawLinkIcon();

// readme.txt: the clerk's manual, as text.
QString Manual();

// Writes the four pictures (JPEG and PNG) and readme.txt in CP949 with CR LF into the folder.
bool WriteDefaults(const QString& folder, QString* error);

}  // namespace defaults
