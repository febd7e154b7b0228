/*
 * Gives the application its identity from one id: the same string names the desktop entry and the
 * SVG resource, which is drawn once per size into a single icon.
 */
#include "window/program_identity.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace quorvane {

namespace {

// The sizes desktops commonly ask for, from a title bar's to a launcher's.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

QString desktopFileName() { return QStringLiteral(QUORVANE_APP_ID); }

QIcon programIcon() {
  QSvgRenderer drawing(QStringLiteral(":/%1.svg").arg(desktopFileName()));
  QIcon icon;
  // A drawing that cannot be loaded gives a null icon, not blank pixmaps.
  if (!drawing.isValid()) return icon;
  for (const int size : kIconSizes) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawing.render(&painter);
    // Painting must end before the icon takes its copy of the pixmap.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void identifyProgram() {
  QGuiApplication::setDesktopFileName(desktopFileName());
  QGuiApplication::setWindowIcon(programIcon());
}

}  // namespace quorvane
