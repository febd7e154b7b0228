#pragma once

#include <QString>

class QAccessibleEvent;

namespace quorvane::ui {

class EditableLines;

// Where a view's notices for screen readers go: to the platform's accessibility while a screen
// reader listens. No platform a test runs on has one, so a test puts a listener of its own here.
class ScreenReaderNotices {
 public:
  // The most characters a notice of the whole text replaced carries of the old text and of the new.
  static constexpr qsizetype kReplacedTextLength = 4096;

  virtual ~ScreenReaderNotices() = default;
  // Notices cost the offsets of the places they name, which a far place in a long text makes
  // dear the first time: they are made only while someone listens.
  virtual bool listening() const;
  virtual void send(QAccessibleEvent& notice);

  // What a notice of the whole text replaced tells of `lines`: all of them when they are short,
  // else their first whole lines up to kReplacedTextLength characters (a first line longer than
  // that, cut there). A screen reader speaks or shows no more than that of a change; it reads the
  // rest when it asks for it, so a million lines cost no more to tell than a screenful.
  static QString replacedText(const EditableLines& lines);
};

}  // namespace quorvane::ui
