#pragma once

#include <QString>

// Whether a path below the station folder can be reached by this process. A clerk outside the
// clerks' group, or one just added to it who has not logged in again, meets a folder that exists
// but cannot be entered: that is never a missing file, since a missing settings file stands for
// the defaults (the factory login password among them).
namespace station {

enum class Reach {
  Present,  // the path exists (as whatever it is; a link is not followed)
  Missing,  // no such file in a folder this process can search
  Denied,   // a folder on the way, or the path itself, is closed to this process
  Failed,   // any other fault (the errno is kept)
};

struct PathReach {
  Reach reach = Reach::Present;
  int error = 0;  // errno of the failed lookup
};

PathReach ReachPath(const QString& path);

// What a process that may not reach `path` is told: the folder that stops it, what is wrong
// (not a member of the folder's group, or a member since a login that has not yet happened) and
// what to do.
QString DeniedText(const QString& path);

}  // namespace station
