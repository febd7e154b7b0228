#pragma once

#include <QMimeData>
#include <QString>
#include <memory>
#include <optional>

#include "ui/results_view/editable_lines.h"

namespace quorvane::ui {

// A selected text offered as plain text to the clipboard, the X11 primary selection or a drag: a
// line separator typed with Shift+Return as a line break. Offered as a range of a text as it stood
// when it was selected, the text is made only when it is asked for, each time anew and kept by no
// one, so that selecting a million lines copies none of them.
class SelectedRange : public QMimeData {
  Q_OBJECT

 public:
  SelectedRange(const EditableLines& lines, TextPosition from, TextPosition to);
  // A text copied already.
  explicit SelectedRange(QString text);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  QString selectedText() const;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  // A copy of the segments over the same source lines and edited blocks: a few small vectors.
  EditableLines lines_;
  TextPosition from_;
  TextPosition to_;
  std::optional<QString> copied_;
};

// The X11 primary selection, as far as the platform has one: the text last selected, which a
// middle click pastes. A view reaches it through this, so that it can be replaced where the
// platform has none.
class PrimarySelection {
 public:
  virtual ~PrimarySelection() = default;
  virtual bool available() const;
  virtual QString text() const;
  virtual void setRange(std::unique_ptr<SelectedRange> range);
};

}  // namespace quorvane::ui
