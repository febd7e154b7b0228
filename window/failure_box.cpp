#include "window/failure_box.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QString>
#include <new>

#include "ui/error_box.h"
#include "window/program_title.h"

namespace quorvane {
namespace {

bool boxShown = false;

}  // namespace

void tellFailure(ui::ErrorBox& errorBox, const std::exception& failure) noexcept {
  if (boxShown) return;
  const QScopedValueRollback shown(boxShown, true);
  try {
    const QString text = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr
                             ? QStringLiteral("There is not enough memory to finish this")
                             : QString::fromLocal8Bit(failure.what());
    errorBox.show(programTitle(QCoreApplication::applicationFilePath()), text + QLatin1Char('.'));
  } catch (...) {
  }
}

}  // namespace quorvane
