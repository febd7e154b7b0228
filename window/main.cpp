#include "window/main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <exception>
#include <utility>

#include "quorvane/encoding.h"
#include "quorvane/memory_room.h"
#include "quorvane/search.h"
#include "ui/busy_cursor.h"
#include "ui/load_indicator.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "ui/user_input.h"
#include "ui/wait_window.h"
#include "window/application.h"
#include "window/design_scale.h"
#include "window/failure_box.h"
#include "window/hit_lines_source.h"
#include "window/list_load.h"
#include "window/window_accessible.h"

namespace quorvane {

// createCatBox stores the box made from table row i through entry i, so an entry out of place
// would give a member another category's caption and code. An entry left out would still compile,
// as a null member pointer at the end.
const std::array<QCheckBox * TSpellfm::*, kCategoryCount> TSpellfm::kCategoryBoxes = {
    &TSpellfm::cbAl,   &TSpellfm::cbAm,   &TSpellfm::cbElFl, &TSpellfm::cbAr,   &TSpellfm::cbdv,   &TSpellfm::cbElWo,
    &TSpellfm::cbElMe, &TSpellfm::cbEn,   &TSpellfm::cbil,   &TSpellfm::cbMm,   &TSpellfm::cbNe,   &TSpellfm::cbpm,
    &TSpellfm::cbNm,   &TSpellfm::cbSu,   &TSpellfm::cbEl,   &TSpellfm::cbElEa, &TSpellfm::cbElAi, &TSpellfm::cbElFi,
    &TSpellfm::elWa,   &TSpellfm::cbElSp, &TSpellfm::cbCo,   &TSpellfm::cbCn,   &TSpellfm::cbDa,   &TSpellfm::cbDi,
    &TSpellfm::cbFo,   &TSpellfm::cbGo,   &TSpellfm::cbHe,   &TSpellfm::cbIc,   &TSpellfm::cbLi,   &TSpellfm::cbLt,
    &TSpellfm::cbLu,   &TSpellfm::cbSo,   &TSpellfm::cbTi,   &TSpellfm::cbTr,
};

TSpellfm::TSpellfm(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox, std::chrono::milliseconds progressDelay,
                   std::optional<QByteArray> fileToOpen)
    : openFileDialog_(openFileDialog),
      errorBox_(errorBox),
      progressDelay_(progressDelay),
      fileToOpen_(std::move(fileToOpen)) {
  // What fails outside the handlers, while any event is handled, is told in the same box.
  if (Application* application = Application::instance()) application->showFailuresIn(&errorBox_);
  installWindowAccessibility();
  setObjectName(QStringLiteral("Spellfm"));
  setWindowTitle(QStringLiteral("Quorvane"));
  const double dotsPerInch = screen()->logicalDotsPerInch();
  const QFont font = DesignScale::windowFont(dotsPerInch);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  setFont(font);
  OpenDialog1.title = QStringLiteral("Select the spell list");
  OpenDialog1.filter = QStringLiteral("*.txt");
  OpenDialog1.defaultSuffix = QStringLiteral("txt");
  // The dialog at start shows before the controls are made, which takes a while: the list chosen
  // there is opened as one named at start, and a failure is told once the window is made.
  if (!fileToOpen_) {
    try {
      fileToOpen_ = askForAList();
      if (!fileToOpen_) {
        startCancelled_ = true;
        return;
      }
    } catch (...) {
      failedToAskAtStart_ = std::current_exception();
    }
  }
  createControls(DesignScale(font, dotsPerInch));
  NameEdit->setFocus();
  connectHandlers();
  runHandler(&TSpellfm::FormCreate, this);
}

// The window only refers to the error box, so the application has to forget it here; a later
// failure must not be shown in a box that may be gone.
TSpellfm::~TSpellfm() {
  if (Application* application = Application::instance()) application->showFailuresIn(nullptr);
}

// The lambda takes none of the signal's own arguments, so one handler type fits signals as
// different as textChanged and clicked. With the window as context object, the connection ends
// when the window does.
template <typename Sender, typename Signal>
void TSpellfm::onEvent(Sender* sender, Signal signal, Handler handler) {
  connect(sender, signal, this, [this, sender, handler] { runHandler(handler, sender); });
}

void TSpellfm::connectHandlers() {
  onEvent(NameEdit, &QLineEdit::textChanged, &TSpellfm::NameEditChange);
  onEvent(CategoryEdit, &QLineEdit::textChanged, &TSpellfm::NameEditChange);
  onEvent(SortBy, &ui::RadioGroup::itemChosen, &TSpellfm::SortByClick);
  for (QCheckBox* TSpellfm::*box : kCategoryBoxes) onEvent(this->*box, &QCheckBox::toggled, &TSpellfm::cbAlClick);
  onEvent(Button1, &QPushButton::clicked, &TSpellfm::Button1Click);
  onEvent(Button2, &QPushButton::clicked, &TSpellfm::Button2Click);
  onEvent(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, &TSpellfm::OpenShortcutActivated);
  connect(&shownFileWatch_, &ListFileWatch::changed, this,
          [this] { runTellingFailure(errorBox_, [this] { reloadChangedList(); }); });
  connect(&loadFollower_, &QTimer::timeout, this, &TSpellfm::followLoad);
  connect(&orderFollower_, &QTimer::timeout, this, &TSpellfm::followOrder);
  setAcceptDrops(true);
  for (QWidget* takesDrops :
       {static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(CategoryEdit), static_cast<QWidget*>(ResultsMemo)})
    takesDrops->installEventFilter(this);
  for (QWidget* readsHits :
       {static_cast<QWidget*>(ResultsMemo->viewport()), static_cast<QWidget*>(ResultsMemo->verticalScrollBar()),
        static_cast<QWidget*>(ResultsMemo->horizontalScrollBar())})
    readsHits->installEventFilter(this);
}

// A handler stops at its failure, the user is told, and the program goes on with the next event.
void TSpellfm::runHandler(Handler handler, QObject* sender) {
  runTellingFailure(errorBox_, [&] { (this->*handler)(sender); });
}

void TSpellfm::closeEvent(QCloseEvent* event) {
  runHandler(&TSpellfm::FormClose, this);
  event->accept();
}

void TSpellfm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore from minimized, and leaves
  // the size and place as the user had them.
  if (!event->spontaneous()) fitOnScreen();
}

void TSpellfm::FormCreate(QObject*) {
  // The lists exist from here on, empty until a load fills them.
  search_ = std::make_shared<Search>();
  roomWithoutAList_ = memoryRoom();
  if (failedToAskAtStart_) std::rethrow_exception(std::exchange(failedToAskAtStart_, nullptr));
  // What is typed while the list loads reaches the name edit once the window shows, however the
  // load ends.
  const auto handOn = qScopeGuard([this] { handOnTypedAhead(); });
  if (fileToOpen_) {
    const QByteArray named = *std::exchange(fileToOpen_, std::nullopt);
    // A load cancelled at start asks for a list instead.
    if (openAtStart(named) == Opened::Shown) return;
  }
  if (!chooseAndOpen(true)) startCancelled_ = true;
}

void TSpellfm::FormClose(QObject*) {
  cancelLoad();
  orderFollower_.stop();
  awaitedHits_.reset();
  search_.reset();
}

void TSpellfm::OpenShortcutActivated(QObject*) {
  if (!listInUse_) chooseAndOpen(false);
}

void TSpellfm::NameEditChange(QObject*) { searchIfAutoUpdate(); }

void TSpellfm::SortByClick(QObject*) { searchIfAutoUpdate(); }

void TSpellfm::cbAlClick(QObject*) { searchIfAutoUpdate(); }

void TSpellfm::Button1Click(QObject*) { search(); }

// The caption is chosen after the toggle, so it names what the next click will do. Toggling starts
// no search, though it changes categoriesShown for the next one.
void TSpellfm::Button2Click(QObject* Sender) {
  CatBox->setVisible(CatBox->isHidden());
  qobject_cast<QPushButton*>(Sender)->setText(CatBox->isHidden() ? QStringLiteral("Show categories")
                                                                 : QStringLiteral("Hide categories"));
}

void TSpellfm::searchIfAutoUpdate() {
  if (cbAutoUpdate->isChecked()) search();
}

void TSpellfm::search() { showSearch(criteria()); }

void TSpellfm::showSearch(const SearchCriteria& wanted) {
  // After FormClose there is nothing left to search.
  if (!search_) return;
  const ui::BusyCursor busy;
  const QScopedValueRollback inUse(listInUse_, true);
  Search::FoundWithoutWaiting found = search_->RunSearchWithoutWaiting(wanted);
  if (!found.hits && !found.awaiting) {
    waitForOrder(wanted.order, [&] { return search_->orderReady(wanted.order); });
    if (!search_) return;
    found.hits = search_->RunSearch(wanted);
  }
  // The orders still being worked out stop while the hits are shown too.
  const auto ordersPaused = search_->pauseOrders();
  const std::size_t hitCount = found.hits ? found.hits->count() : found.awaiting->count;
  if (found.hits) {
    showHits(std::move(*found.hits));
  } else {
    showAwaitedHits(std::move(*found.awaiting));
  }
  Statuspanel->tell(QString::fromStdString(statusText(hitCount)));
  shownSearch_ = wanted;
}

// Until the order is worked out the window is painted and may be closed, which ends the wait.
void TSpellfm::waitForOrder(SortOrder order, const std::function<bool()>& ready) {
  ui::WaitWindow(windowTitle(),
                 order == SortOrder::Alphabetical ? QStringLiteral("Sorting the spells by name")
                                                  : QStringLiteral("Sorting the spells by points"),
                 progressDelay_)
      .waitUntil([&] { return !search_ || ready(); });
}

SearchCriteria TSpellfm::criteria() const {
  SearchCriteria criteria;
  criteria.name = NameEdit->text().toStdU16String();
  criteria.lowest = MinPoints->value();
  criteria.highest = MaxPoints->value();
  criteria.order = SortBy->itemIndex() == 0 ? SortOrder::Alphabetical : SortOrder::Points;
  // Whether the group is meant to be shown, also while the window itself is not on screen.
  criteria.categoriesShown = !CatBox->isHidden();
  for (QCheckBox* TSpellfm::*member : kCategoryBoxes) {
    const QCheckBox* box = this->*member;
    // The code comes from the property createCatBox set on the box, and ticked codes follow the
    // order of kCategoryBoxes. They are gathered even while the group is hidden, as the typed
    // codes are while it is shown.
    if (box->isChecked()) criteria.tickedCodes.push_back(box->property(kCodeProperty).toString().toStdString());
  }
  criteria.typedCodes = CategoryEdit->text().toStdU16String();
  return criteria;
}

// The area reads the hit lines it shows from the search and is repainted once.
void TSpellfm::showHits(HitLines hits) {
  awaitedHits_.reset();
  orderFollower_.stop();
  ResultsMemo->setSource(std::make_shared<HitLinesSource>(search_, std::move(hits)));
}

// The rest of the hits are listed once their order is ready, looked for as often as the wait for
// an order looks.
void TSpellfm::showAwaitedHits(HitsAwaitingOrder awaiting) {
  const std::shared_ptr<Search> search = search_;
  awaitedHits_ = std::make_shared<HitLinesSource>(
      search_, std::move(awaiting), [search](const HitsAwaitingOrder& hits) { return search->listAwaited(hits); });
  ResultsMemo->setSource(awaitedHits_);
  orderFollower_.start(ui::WaitWindow::kPoll);
}

void TSpellfm::followOrder() {
  if (awaitedHits_ && !awaitedHits_->orderReady()) return;
  orderFollower_.stop();
  const std::shared_ptr<HitLinesSource> awaited = std::exchange(awaitedHits_, nullptr);
  if (awaited) runTellingFailure(errorBox_, [&] { awaited->listAll(); });
}

// What the user does in the results area may reach any of its lines, beyond the first and the last
// ones listed: a pointer that moves without a button pressed does nothing there.
bool TSpellfm::waitsForTheHits(QObject* watched, const QEvent& event) const {
  if (!awaitedHits_ || !ui::isUserInput(event.type())) return false;
  if (event.type() == QEvent::MouseMove && static_cast<const QMouseEvent&>(event).buttons() == Qt::NoButton)
    return false;
  return watched == ResultsMemo || watched == ResultsMemo->viewport() || watched == ResultsMemo->verticalScrollBar() ||
         watched == ResultsMemo->horizontalScrollBar();
}

void TSpellfm::listAwaitedHits() {
  const QScopedValueRollback inUse(listInUse_, true);
  const std::shared_ptr<HitLinesSource> awaited = awaitedHits_;
  waitForOrder(awaited->order(), [&] { return awaited->orderReady(); });
  if (search_) followOrder();
}

}  // namespace quorvane
