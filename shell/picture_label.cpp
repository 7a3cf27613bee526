#include "picture_label.h"

#include "message_boxes.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

namespace shell {
namespace {

QString PictureErrorText(const QString& path) {
  return path + QStringLiteral(" 파일을 열수 없습니다.");
}

}  // namespace

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent) {
  setScaledContents(true);
  setAlignment(Qt::AlignCenter);
  // The picture takes the room the window gives it; its own size never sets the window's.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

bool PictureLabel::LoadPicture(const QString& path, station::MessageBoxes& boxes) {
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull()) {
    clear();
    boxes.error(PictureErrorText(path));
    return false;
  }
  setPixmap(QPixmap::fromImage(image));
  return true;
}

void PictureLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) Q_EMIT clicked();
}

}  // namespace shell
