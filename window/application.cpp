#include "window/application.h"

#ifdef __GLIBC__
#include <pthread.h>
#endif

#include "quorvane/memory_room.h"
#include "ui/failure_guard.h"
#include "window/failure_box.h"

namespace quorvane {
namespace {

// Under an address-space limit (prlimit --as) what threads reserve counts as much as what they
// use. By default each thread reserves a stack of 8 MB and, once it allocates, a heap arena of
// 64 MB: with a thread a core for the sort and as many again for the toolkit's painting, that is
// most of what a limit leaves, and the toolkit waits for ever for a painting thread it cannot
// start. The sort needs little stack and allocates a few large blocks, so threads get a stack of
// 1 MB and share one heap, whether or not a limit is set, so that the program holds its memory
// alike under one and without.
void reserveLittlePerThread() {
  shareOneHeap();
#ifdef __GLIBC__
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 20);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
  }
#endif
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  reserveLittlePerThread();
  setAsideMemoryForFailures();
  // What fails where the toolkit calls the program outside an event is told as the rest.
  ui::FailureGuard::setTeller([](std::exception_ptr failure) {
    if (Application* application = instance()) application->tell(failure);
  });
}

Application::~Application() { ui::FailureGuard::setTeller(nullptr); }

void Application::tell(std::exception_ptr failure) {
  runTellingFailure(*errorBox_, [&] { std::rethrow_exception(failure); });
}

Application* Application::instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

void Application::showFailuresIn(ui::ErrorBox* errorBox) {
  errorBox_ = errorBox != nullptr ? errorBox : &toolkitErrorBox_;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool delivered = false;
  const auto deliver = [&] { delivered = QApplication::notify(receiver, event); };
  // A queued call may have a caller waiting for its end: a screen reader's question over the bus is
  // answered, or refused, only once its event is over. Its failure is told after it, so that the
  // caller is not kept waiting while the box shows.
  if (event->type() == QEvent::MetaCall) {
    ui::FailureGuard::run(deliver);
  } else {
    runTellingFailure(*errorBox_, deliver);
  }
  return delivered;
}

}  // namespace quorvane
