#pragma once

#include <QLabel>
#include <QString>

namespace station {
class MessageBoxes;
}

namespace shell {

// A picture from a JPEG file, stretched to the area its window gives it, whatever the picture's own
// size; a click on it is reported.
class PictureLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit PictureLabel(QWidget* parent = nullptr);

  // Loads the file; a missing or unreadable picture is reported through the standard error
  // display and leaves the area empty. False when nothing was loaded.
  bool LoadPicture(const QString& path, station::MessageBoxes& boxes);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace shell
