#pragma once

#include <QTimer>
#include <chrono>

#include "ui/panel.h"

namespace quorvane::ui {

// What a status line last told screen readers: a notification inside it, which they speak when
// it shows.
class Announcement : public QObject {
  Q_OBJECT

 public:
  explicit Announcement(QObject* parent) : QObject(parent) {}
  const QString& text() const { return text_; }
  void setText(const QString& text) { text_ = text; }

 private:
  QString text_;
};

// A status line: a panel that screen readers see as a status bar whose text they read, and that
// tells them a new text once it has stood for a moment, without taking the focus: a user who
// types on hears only the last one.
class StatusLine : public Panel {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kToldAfter{400};

  explicit StatusLine(QWidget* parent);

  // Shows `text`, and tells it to screen readers once no other text has come for kToldAfter.
  void tell(const QString& text);
  const Announcement& announcement() const { return *announcement_; }

 private:
  void announce();

  Announcement* announcement_;
  QTimer toldAfter_;
};

}  // namespace quorvane::ui
