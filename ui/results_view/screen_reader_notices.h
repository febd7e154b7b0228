#pragma once

class QAccessibleEvent;

namespace quorvane::ui {

// Where a view's notices for screen readers go: to the platform's accessibility while a screen
// reader listens. No platform a test runs on has one, so a test puts a listener of its own here.
class ScreenReaderNotices {
 public:
  virtual ~ScreenReaderNotices() = default;
  // Notices cost the offsets of the places they name, which a far place in a long text makes
  // dear the first time: they are made only while someone listens.
  virtual bool listening() const;
  virtual void send(QAccessibleEvent& notice);
};

}  // namespace quorvane::ui
