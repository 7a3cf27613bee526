#pragma once

#include "temp_station.h"

#include <QString>

// The ways a settings file of the station can exist and still not be usable.
enum class Unusable {
  Folder,            // a folder stands where the file should be
  Utf8,              // saved as UTF-8 by a Linux editor, with Hangul in it
  NoReadPermission,  // the clerk's account may not read it
};

const char* UnusableName(Unusable how);

// Leaves the station file in place but unusable. False when this user cannot make it so: a root
// user reads every file whatever its permissions say.
bool MakeUnusable(const TempStation& station, const QString& name, Unusable how);

// Gives a file made unusable by permissions back to its owner, so its bytes can be compared.
void MakeReadableAgain(const TempStation& station, const QString& name);
