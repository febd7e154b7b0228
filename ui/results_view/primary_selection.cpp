#include "ui/results_view/primary_selection.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvane::ui {

bool PrimarySelection::available() const { return QGuiApplication::clipboard()->supportsSelection(); }

QString PrimarySelection::text() const { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

void PrimarySelection::setText(const QString& text) {
  QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

}  // namespace quorvane::ui
