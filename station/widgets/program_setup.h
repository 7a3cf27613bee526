#pragma once

namespace station {

// What both programs set up before their first window, whatever the desktop says: Qt's Korean
// texts for its standard buttons (예, 아니요, 확인, 취소), the Korean locale for dates and
// calendars, and Enter on a focused button running that button in every window, boxes and
// modules' windows included. Calling it again changes nothing but the locale, which it sets again.
void PrepareApplication();

}  // namespace station
