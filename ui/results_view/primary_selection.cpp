#include "ui/results_view/primary_selection.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ui/failure_guard.h"
#include "ui/results_view/text_control.h"

namespace quorvane::ui {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kUtf8PlainText = QStringLiteral("text/plain;charset=utf-8");

}  // namespace

SelectedRange::SelectedRange(const EditableLines& lines, TextPosition from, TextPosition to)
    : lines_(lines), from_(from), to_(to) {}

QStringList SelectedRange::formats() const { return {kPlainText, kUtf8PlainText}; }

bool SelectedRange::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

SelectedRange::SelectedRange(QString text) : copied_(TextControl::plainTextOf(std::move(text))) {}

QString SelectedRange::selectedText() const {
  return copied_ ? *copied_ : TextControl::plainTextOf(lines_.text(from_, to_));
}

// Another program asks for the text through the toolkit, outside any event it delivers: a text
// too large for the memory left goes to no one, and the program goes on.
QVariant SelectedRange::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return {};
  QVariant data;
  FailureGuard::run([&] {
    QString text = selectedText();
    data = type.id() == QMetaType::QString ? QVariant(std::move(text)) : QVariant(text.toUtf8());
  });
  return data;
}

bool PrimarySelection::available() const { return QGuiApplication::clipboard()->supportsSelection(); }

QString PrimarySelection::text() const { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

void PrimarySelection::setRange(std::unique_ptr<SelectedRange> range) {
  // The clipboard owns what it holds until something else is selected.
  QGuiApplication::clipboard()->setMimeData(range.release(), QClipboard::Selection);
}

}  // namespace quorvane::ui
