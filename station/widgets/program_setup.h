#pragma once

#include <QString>

namespace station {

// What both programs set up before their first window, whatever the desktop says: the program's
// Korean title for its message boxes, Qt's Korean texts for its standard buttons (예, 아니요, 확인,
// 취소), the Korean locale for dates and calendars, and Enter on a focused button running that
// button in every window, boxes and modules' windows included. Calling it again sets the title
// and the locale again and changes nothing else.
void PrepareApplication(const QString& programTitle);

// The title PrepareApplication was given; the application's name before that. Kept on the
// application object, so modules loaded into the program see the same title.
QString ProgramTitle();

}  // namespace station
