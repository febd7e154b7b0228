#pragma once

#include <QTest>

#include "window/application.h"

// The main of a Qt Test program that starts the program's window: as QTEST_MAIN, but under the
// program's own application object, so that events are delivered as in the program.
#define QUORVANE_WINDOW_TEST_MAIN(TestObject)        \
  int main(int argc, char* argv[]) {                 \
    quorvane::Application application(argc, argv);   \
    application.setAttribute(Qt::AA_Use96Dpi, true); \
    TestObject test;                                 \
    QTEST_SET_MAIN_SOURCE_PATH                       \
    return QTest::qExec(&test, argc, argv);          \
  }
