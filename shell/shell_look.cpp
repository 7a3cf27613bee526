/*
 * Shared fonts, the status strip colours, window centring, and two proxy styles that each override
 * exactly one style hint. ShowAsAsterisks gives a single line edit its own style, while
 * SetApplicationHintWakeUp replaces the application style once. Both proxies wrap a new style of
 * the same name as the current application style, so every other hint is answered as before.
 */
#include "shell_look.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QScreen>

namespace shell {
namespace {

class AsteriskStyle final : public QProxyStyle {
 public:
  // The proxy wraps a newly created style of the current style's name, not the current style
  // object itself.
  AsteriskStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Returns the code point of '*', which the line edit draws in place of each character.
    if (hint == SH_LineEdit_PasswordCharacter) return u'*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

class HintTimingStyle final : public QProxyStyle {
 public:
  HintTimingStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Only the wake-up delay is changed; every other tooltip hint falls through to the base style.
    if (hint == SH_ToolTip_WakeUpDelay) return kHintWakeUpMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

QFont ShellFont() { return QFont(QStringLiteral("NanumGothic"), 9); }

QFont FixedPitchFont() {
  QFont font(QStringLiteral("NanumGothicCoding"), 10);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

void ShowAsAsterisks(QLineEdit* edit) {
  // A separate style object for each edit, parented to that edit so it is deleted with it. Only
  // this field is affected.
  auto* style = new AsteriskStyle;
  style->setParent(edit);
  edit->setStyle(style);
  edit->setEchoMode(QLineEdit::Password);
}

void StyleStatusStrip(QLabel* strip) {
  QFont font = ShellFont();
  font.setBold(true);
  strip->setFont(font);
  strip->setAutoFillBackground(true);
  QPalette palette = strip->palette();
  palette.setColor(QPalette::Window, kStripBackground);
  palette.setColor(QPalette::WindowText, Qt::yellow);
  strip->setPalette(palette);
  strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  // A window without a screen is left where it is.
  if (!screen) return;
  // The frame geometry includes the window decorations, so the whole frame is centred on the
  // screen's available area, not just the client area.
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

void SetApplicationHintWakeUp() {
  // The check keeps repeated calls from wrapping the style again. QApplication takes ownership of
  // the new style.
  if (dynamic_cast<HintTimingStyle*>(QApplication::style())) return;
  QApplication::setStyle(new HintTimingStyle);
}

}  // namespace shell
