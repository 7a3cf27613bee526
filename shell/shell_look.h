#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QLineEdit;
class QWidget;

// Fonts, colours and small control settings the shell's windows share.
namespace shell {

// The shell's windows were laid out for 굴림; NanumGothic is the Hangul font of this platform.
QFont ShellFont();
// Fixed-pitch Hangul font of the help text.
QFont FixedPitchFont();

inline constexpr QColor kStripBackground{0, 64, 128};
inline constexpr int kHintWakeUpMs = 500;
inline constexpr int kHintShowMs = 10000;

// A password field: each character shows as "*".
void ShowAsAsterisks(QLineEdit* edit);

// The bold yellow status strip along the bottom of the splash and the about box.
void StyleStatusStrip(QLabel* strip);

// Moves a window to the middle of its screen.
void CentreOnScreen(QWidget* window);

// Hints appear 500 ms after the pointer comes to rest, for every control of the program.
void SetApplicationHintWakeUp();

}  // namespace shell
