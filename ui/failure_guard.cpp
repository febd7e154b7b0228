#include "ui/failure_guard.h"

#include <QCoreApplication>
#include <QTimer>

namespace quorvane::ui {

namespace {

FailureGuard::Teller teller = nullptr;

}  // namespace

void FailureGuard::setTeller(Teller newTeller) { teller = newTeller; }

void FailureGuard::tellLater(std::exception_ptr failure) noexcept {
  if (!teller || !QCoreApplication::instance()) return;
  try {
    QTimer::singleShot(0, QCoreApplication::instance(), [failure] { teller(failure); });
  } catch (...) {
    // With no memory left even to say so, the failure goes untold; the program goes on.
  }
}

}  // namespace quorvane::ui
