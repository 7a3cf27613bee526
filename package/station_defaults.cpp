/*
 * Draws the station's default pictures and icons with QPainter and writes them into a folder, with
 * the manual taken from a compiled-in resource. drawPicture and drawIcon share one blue gradient.
 * WriteDefaults saves the four images, then fetches the manual through Manual and writes it in
 * CP949 with CR LF.
 */
#include "station_defaults.h"

#include "cp949.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this file-scope function registers the
// resource before Manual opens it.
static void initManualResource() { Q_INIT_RESOURCE(station_manual); }

namespace defaults {
namespace {

QImage drawPicture(QSize size, const QString& title, const QString& subtitle) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(27, 45, 88));
  sky.setColorAt(1, QColor(90, 130, 190));
  p.fillRect(image.rect(), sky);
  p.setPen(QColor(255, 252, 230));
  QFont font(QStringLiteral("NanumGothic"));
  font.setBold(true);
  // Text sizes follow the height: at 260 pixels the title is 37 pixels and the subtitle 16. The
  // title's rectangle loses its bottom fifth and the subtitle's its top third, which puts one
  // above the other.
  font.setPixelSize(size.height() / 7);
  p.setFont(font);
  p.drawText(image.rect().adjusted(0, 0, 0, -size.height() / 5), Qt::AlignCenter, title);
  font.setBold(false);
  font.setPixelSize(size.height() / 16);
  p.setFont(font);
  p.drawText(image.rect().adjusted(0, size.height() / 3, 0, 0), Qt::AlignCenter, subtitle);
  p.end();
  return image;
}

// A rounded square in the pictures' blue with one Hangul syllable on it.
QImage drawIcon(const QString& syllable, QColor accent) {
  QImage icon(256, 256, QImage::Format_ARGB32);
  // The transparent fill leaves the corners outside the rounded square clear in the PNG.
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath square;
  square.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  QLinearGradient sky(0, 0, 0, 256);
  sky.setColorAt(0, QColor(27, 45, 88));
  sky.setColorAt(1, QColor(90, 130, 190));
  p.fillPath(square, sky);
  // The accent bar lies just below the syllable, whose rectangle ends at y 210.
  p.fillRect(QRectF(40, 196, 176, 14), accent);
  p.setPen(QColor(255, 252, 230));
  QFont font(QStringLiteral("NanumGothic"));
  font.setBold(true);
  font.setPixelSize(140);
  p.setFont(font);
  p.drawText(QRect(0, 0, 256, 210), Qt::AlignCenter, syllable);
  p.end();
  return icon;
}

}  // namespace

QImage DrawSplash() {
  return drawPicture(QSize(454, 260), QStringLiteral("도람켈마르 펌뱅킹"),
                     QStringLiteral("지점 펌뱅킹 스테이션"));
}

QImage DrawTitle() {
  return drawPicture(QSize(1024, 600), QStringLiteral("도람켈마르OK 뱅킹"),
                     QStringLiteral("대량 입금 · 대량 출금 · 결과 수신"));
}

QImage DrawShellIcon() { return drawIcon(QStringLiteral("켈"), QColor(240, 190, 60)); }

QImage DrawLinkIcon() { return drawIcon(QStringLiteral("송"), QColor(110, 210, 140)); }

QString Manual() {
  initManualResource();
  QFile file(QStringLiteral(":/defaults/manual.ko.txt"));
  // An empty result, returned when the resource cannot be opened, is what WriteDefaults reports as
  // a missing manual.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool WriteDefaults(const QString& folder, QString* error) {
  const struct {
    const char* name;
    QImage image;
    const char* format;
    int quality;
  } pictures[] = {{"splash.jpg", DrawSplash(), "JPG", 90},
                  {"kelmar-title.jpg", DrawTitle(), "JPG", 90},
                  {"kelmarfb.png", DrawShellIcon(), "PNG", -1},
                  {"vanlink.png", DrawLinkIcon(), "PNG", -1}};
  for (const auto& picture : pictures) {
    const QString path = folder + u'/' + QString::fromLatin1(picture.name);
    // Quality −1 takes the PNG writer's default. The first picture that fails stops the run, and
    // the ones before it stay written.
    if (!picture.image.save(path, picture.format, picture.quality)) {
      *error = QStringLiteral("cannot write %1 (is the Qt image plugin installed?)").arg(path);
      return false;
    }
  }
  QString manual = Manual();
  if (manual.isEmpty()) {
    *error = QStringLiteral("the manual is missing from the program");
    return false;
  }
  // Turning CR LF into LF first keeps existing pairs from becoming CR CR LF in the next step.
  manual.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  manual.replace(u'\n', QStringLiteral("\r\n"));
  // QSaveFile writes to a temporary file and replaces readme.txt only on commit, so a failed write
  // leaves any earlier readme.txt as it was.
  QSaveFile readme(folder + QStringLiteral("/readme.txt"));
  const QByteArray bytes = station::cp949::Encode(manual);
  if (!readme.open(QIODevice::WriteOnly) || readme.write(bytes) != bytes.size() ||
      !readme.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(readme.fileName(), readme.errorString());
    return false;
  }
  return true;
}

}  // namespace defaults
