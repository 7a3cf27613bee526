#pragma once

#include "console/console_link_ui.h"
#include "message_boxes.h"

#include <QStringList>
#include <functional>

namespace vanlink::console {

// The boxes of an unattended run. Nobody is there to read them, so each is printed and kept, and
// every box but a question is a fault of the station (settings, cipher library, database, disk)
// that ends the run. A question is answered No: that never sends a file again and never deletes.
class ConsoleMessageBoxes final : public station::MessageBoxes {
 public:
  explicit ConsoleMessageBoxes(std::function<void(const QString&)> print,
                               ShownTextFilter filter = {})
      : print_(std::move(print)), filter_(std::move(filter)) {}

  void information(const QString& text, station::BoxButton button) override;
  void warning(const QString& text) override;
  bool question(const QString& text) override;
  void error(const QString& text) override;

  const QStringList& faults() const { return faults_; }

 private:
  void fault(const QString& text);
  QString line(const QString& text) const;

  std::function<void(const QString&)> print_;
  ShownTextFilter filter_;
  QStringList faults_;
};

}  // namespace vanlink::console
