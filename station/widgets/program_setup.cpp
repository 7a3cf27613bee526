#include "widgets/program_setup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

namespace station {
namespace {

// Clerks used to the branch PCs press Enter on the button that has the focus. Qt runs a focused
// button on Enter only in dialogs, and there as the default button.
class EnterRunsFocusedButton final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    // Enter held down runs the button once, not once per repeat.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

const char kEnterFilterName[] = "station-enter-runs-focused-button";
const char kTranslatorName[] = "station-korean-translation";
const char kTitleProperty[] = "stationProgramTitle";

}  // namespace

void PrepareApplication(const QString& programTitle) {
  qApp->setProperty(kTitleProperty, programTitle);
  QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
  if (!qApp->findChild<QTranslator*>(QString::fromLatin1(kTranslatorName),
                                     Qt::FindDirectChildrenOnly)) {
    auto* translator = new QTranslator(qApp);
    translator->setObjectName(QString::fromLatin1(kTranslatorName));
    if (translator->load(QStringLiteral("qtbase_ko"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(translator);
  }
  if (!qApp->findChild<EnterRunsFocusedButton*>(QString::fromLatin1(kEnterFilterName),
                                                Qt::FindDirectChildrenOnly)) {
    auto* filter = new EnterRunsFocusedButton(qApp);
    filter->setObjectName(QString::fromLatin1(kEnterFilterName));
    qApp->installEventFilter(filter);
  }
}

QString ProgramTitle() {
  const QString title = qApp->property(kTitleProperty).toString();
  return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

}  // namespace station
