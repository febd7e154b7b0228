// The program when memory has run out and stays used up: every edit that fails for it is told in
// the program's own error box, which is made, shown and acknowledged, and the program goes on. In
// a child process of its own under an address-space limit; this test program paints nothing
// itself, so that the child inherits no thread of the toolkit's that the fork has left behind.

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "child_process.h"
#include "ui/error_box.h"
#include "ui/panel.h"
#include "ui/results_view/results_view.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// What is left free once memory is taken, in small pieces of the heap: room for a key event, not
// for a paste of kPasted.
constexpr std::size_t kLeftFreePieces = 512;
constexpr std::size_t kLeftFreePiece = 128;
const QString kPasted(1 << 20, u'p');

// The pieces that are to be left free, taken while there is still room for them.
std::vector<std::unique_ptr<char[]>> setAsideWhatIsLeftFree() {
  std::vector<std::unique_ptr<char[]>> leftFree(kLeftFreePieces);
  for (auto& piece : leftFree) piece = std::make_unique_for_overwrite<char[]>(kLeftFreePiece);
  return leftFree;
}

// Takes all the memory there is into `taken`, in ever smaller pieces, until not even the smallest
// is left.
void takeAllMemory(std::vector<std::unique_ptr<char[]>>& taken) {
  for (std::size_t piece = std::size_t{1} << 20; piece >= 16; piece /= 4) {
    try {
      for (;;) taken.push_back(std::make_unique_for_overwrite<char[]>(piece));
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace

class OutOfMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!test::kAddressSpaceCanBeLimited) QSKIP("no address-space limit under AddressSanitizer");
  }

  // Each paste into the results area while there is no room for it stops with "There is not enough
  // memory to finish this.", each time in a box of its own that the user acknowledges; once memory
  // is given back, the edits and searches work again.
  void everyEditThatRunsOutOfMemoryIsToldInTheErrorBox() {
    constexpr int kEdits = 3;
    const SpellFile file;
    const std::string failed = test::inChildProcess([&]() -> std::string {
      try {
        if (std::string limited = test::limitAddressSpace(256u << 20); !limited.empty()) return limited;
        ScriptedOpenFileDialog dialog(file.path());
        ui::QtErrorBox errorBox;
        TSpellfm window(dialog, errorBox);
        window.show();
        if (!QTest::qWaitForWindowActive(&window)) return "the window did not become active";
        QTest::mouseClick(window.ResultsMemo->viewport(), Qt::LeftButton, {}, {5, 5});
        QApplication::clipboard()->setText(kPasted);

        // The user reads each box and clicks its OK button.
        const QString expected = QStringLiteral("There is not enough memory to finish this.");
        int told = 0;
        int others = 0;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box == nullptr) return;
          ++(box->text() == expected ? told : others);
          QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        reader.start(20);

        const QKeySequence paste(QKeySequence::Paste);
        std::vector<std::unique_ptr<char[]>> taken;
        taken.reserve(1 << 16);
        std::vector<std::unique_ptr<char[]>> leftFree = setAsideWhatIsLeftFree();
        if (std::string limited = test::limitAddressSpace(0); !limited.empty()) return limited;
        takeAllMemory(taken);
        leftFree.clear();
        for (int edit = 0; edit < kEdits; ++edit) QTest::keySequence(window.ResultsMemo, paste);
        taken.clear();
        reader.stop();
        std::string seen;
        if (told != kEdits || others != 0) {
          seen = std::to_string(told) + " of " + std::to_string(kEdits) + " boxes told it, " + std::to_string(others) +
                 " told something else; ";
        }
        QTest::keyClick(window.ResultsMemo, Qt::Key_Y);
        if (!window.ResultsMemo->lineText(0).startsWith(u'y')) seen += "the next edit was not made; ";
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        if (window.Statuspanel->text() != QStringLiteral("There were 9 hits")) seen += "the next search did not run; ";
        return seen;
      } catch (const std::exception& failure) {
        // Thrown past the test's own steps it would end the child in the test framework.
        return std::string("a step of the test failed: ") + failure.what();
      }
    });
    QVERIFY2(failed.empty(), failed.c_str());
  }
};

QUORVANE_WINDOW_TEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
