#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files and folders of the station written without following a symbolic link. Every member of the
// clerks' group may write in the station folder, and root or another clerk runs the programs
// there too: a link planted in place of a settings file, the log folder or a temp file would make
// that user create, replace or change the mode of a file of the planter's choosing.
namespace station {

// The station folder's own files and folders (relative names) that the programs read and write by
// name. None of them may be a link.
const QStringList& StationEntryNames();

// Those of StationEntryNames below `stationDir` that are symbolic links, as full paths.
QStringList StationLinks(const QString& stationDir);

// What every program says of a station folder that holds links, naming them and what to do.
QString StationLinksText(const QStringList& links);

// A descriptor of the folder `relative` below `root` ("log/202612"), each component opened without
// following a link; missing folders are made when `create` is set (they take the mode the
// process's mask leaves and the station folder's group). -1 with errno set on failure, ELOOP or
// ENOTDIR where a component is a link.
int OpenStationFolder(const QString& root, const QString& relative, bool create);

// Creates `path` anew for writing: a file of that name (or a link) is removed first, and the new
// one is made with O_EXCL and O_NOFOLLOW in a folder opened as OpenStationFolder does. -1 with
// errno on failure.
int CreateStationFile(const QString& root, const QString& relative, int extraFlags = 0);

// Replaces the file at `path` with `bytes` through a new file in the same folder that is flushed
// and then renamed over it, so a crash leaves the old or the new file whole. The old file's mode
// and group are kept; a new file gets 0660. A link at `path` is refused, never followed.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace station
