#pragma once

#include <sys/types.h>
#include <QString>
#include <optional>

// Modes of what the station writes. The station folder belongs to the group of the clerks
// (kelmarfb): folders are 2770, so what is made inside them takes that group, and files 0660.
// Settings, logs and received files hold passwords and account data: nothing is for other users.
namespace station {

inline constexpr char kStationGroup[] = "kelmarfb";
inline constexpr mode_t kStationFolderMode = 02770;
inline constexpr mode_t kStationFileMode = 0660;

// Sets the process's file mode mask so every file and folder it creates is closed to other users
// and open to the group. Each program calls it first thing.
void UseStationFileModes();

// The id of the named group, nullopt when the system has no such group.
std::optional<gid_t> GroupId(const QString& name);

// Gives the path the station's mode for a folder or a file, and the group when one is given.
bool ApplyStationMode(const QString& path, std::optional<gid_t> group, QString* error = nullptr);

}  // namespace station
