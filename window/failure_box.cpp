#include "window/failure_box.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QString>
#include <new>

#include "ui/error_box.h"
#include "window/memory_reserve.h"
#include "window/program_title.h"

namespace quorvane {
namespace {

bool boxShown = false;
// Room for the error box when memory has run out: making and painting it takes a few megabytes.
constexpr std::size_t kBytesForTheBox = std::size_t{16} << 20;
MemoryReserve reserveForTheBox;

}  // namespace

void setAsideMemoryForFailures() { reserveForTheBox.setAside(kBytesForTheBox); }

void tellFailure(ui::ErrorBox& errorBox, const std::exception& failure) noexcept {
  if (boxShown) return;
  const QScopedValueRollback shown(boxShown, true);
  reserveForTheBox.release();
  try {
    const QString text = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr
                             ? QStringLiteral("There is not enough memory to finish this")
                             : QString::fromLocal8Bit(failure.what());
    errorBox.show(programTitle(QCoreApplication::applicationFilePath()), text + QLatin1Char('.'));
  } catch (...) {
  }
  reserveForTheBox.setAside();
}

}  // namespace quorvane
