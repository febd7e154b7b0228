#pragma once

#include <QGroupBox>

namespace quorvane::ui {

// A captioned group whose frame runs through the middle of its caption, as the window was
// designed: what the group holds, placed from just below the caption's top, sits inside the frame.
class GroupBox : public QGroupBox {
  Q_OBJECT

 public:
  GroupBox(const QString& caption, QWidget* parent);

  // Where the frame is drawn: from the middle of the caption down to the group's bottom edge.
  QRect frameBounds() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The caption's place on the frame's top line, with a gap either side.
  QRect captionBounds() const;
};

}  // namespace quorvane::ui
