#pragma once

#include <QString>

#include "ui/results_view/text_position.h"

class QAccessibleEvent;
class QObject;

namespace quorvane::ui {

class EditableLines;

// A change of a text as screen readers are told of it: at `position`, `removedLength` characters
// gave way to `insertedLength` characters; of each, its start as startOf() gives it.
struct TextChangeNotice {
  qsizetype position = 0;
  qsizetype removedLength = 0;
  QString removedStart;
  qsizetype insertedLength = 0;
  QString insertedStart;
};

// Where a view's notices for screen readers go: to the platform's accessibility while a screen
// reader listens. No platform a test runs on has one, so a test puts a listener of its own here.
class ScreenReaderNotices {
 public:
  // The most characters a notice carries of a text removed or inserted.
  static constexpr qsizetype kToldLength = 4096;

  virtual ~ScreenReaderNotices() = default;
  // Notices cost the offsets of the places they name, which a far place in a long text makes
  // dear the first time: they are made only while someone listens.
  virtual bool listening() const;
  virtual void send(QAccessibleEvent& notice);
  // A change of the text of `object`: on the accessibility bus, as the removed text and then the
  // inserted text, each with its whole length; elsewhere as the toolkit's notice of the starts.
  virtual void sendTextChange(QObject* object, const TextChangeNotice& change);

  // What a notice tells of the text between two places: all of it when it is short, else its
  // first whole lines up to kToldLength characters (a first line longer than that, cut there). A
  // screen reader speaks or shows no more than that of a change; it reads the rest when it asks
  // for it, so a million lines cost no more to tell than a screenful, and no notice comes near
  // the bus's limit on a message, past which the bus would drop the program.
  static QString startOf(const EditableLines& lines, TextPosition from, TextPosition to);
  static QString startOf(const QString& text);
};

}  // namespace quorvane::ui
