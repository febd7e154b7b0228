/*
 * Ties a selected range to the clipboard's selection mode. setRange hands the range over, and a
 * later paste reaches retrieveData, which builds the text from the range's own copy of the lines.
 */
#include "ui/results_view/primary_selection.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvane::ui {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kUtf8PlainText = QStringLiteral("text/plain;charset=utf-8");

}  // namespace

SelectedRange::SelectedRange(const EditableLines& lines, TextPosition from, TextPosition to)
    : lines_(lines), from_(from), to_(to) {}

QStringList SelectedRange::formats() const { return {kPlainText, kUtf8PlainText}; }

bool SelectedRange::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant SelectedRange::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return {};
  // Built anew for each request and not cached, so repeated pastes of a large range each pay for
  // the whole text.
  const QString text = selectedText();
  // QMimeData::text() asks for a QString; other requests get UTF-8 bytes, whichever of the two
  // formats they name.
  if (type.id() == QMetaType::QString) return text;
  return text.toUtf8();
}

bool PrimarySelection::available() const { return QGuiApplication::clipboard()->supportsSelection(); }

QString PrimarySelection::text() const { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

void PrimarySelection::setRange(std::unique_ptr<SelectedRange> range) {
  // The clipboard owns what it holds until something else is selected.
  QGuiApplication::clipboard()->setMimeData(range.release(), QClipboard::Selection);
}

}  // namespace quorvane::ui
