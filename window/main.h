#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "quorvane/search_criteria.h"
#include "ui/load_progress_window.h"
#include "ui/open_file_dialog.h"
#include "ui/status_line.h"
#include "window/category_table.h"
#include "window/list_file_watch.h"
#include "window/list_release.h"
#include "window/program_settings.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class DesignScale;
class HitLinesSource;
class ListLoad;
class Search;
struct HitLines;
struct HitsAwaitingOrder;

namespace ui {
class ErrorBox;
class LoadIndicator;
class Panel;
class RadioGroup;
class ResultsView;
class SpinEdit;
}  // namespace ui

// The main window: the search criteria on the upper panel, the category group below it, the
// results area and the status line. Creating it loads the spell file named to it, or asks for one
// and loads that. Later the user opens another list with Ctrl+O or by dropping a file on the
// window, and the window reloads the list it shows when the file changes on disk; such a list is
// loaded beside the window, which goes on with the list it shows until the new one takes its
// place.
class TSpellfm : public QWidget {
  Q_OBJECT

 public:
  // A load that takes longer than `progressDelay` shows how far it has come, at start in a window
  // of its own, later in the status line's place, and a search that waits longer for its order
  // shows that it waits.
  // `fileToOpen`, a path as the file system spells it, is loaded at start instead of asking.
  TSpellfm(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox,
           std::chrono::milliseconds progressDelay = ui::LoadProgressWindow::kDelay,
           std::optional<QByteArray> fileToOpen = std::nullopt);
  ~TSpellfm() override;

  // True when the user cancelled the open-file dialog at start; the window is then never shown.
  bool startCancelled() const { return startCancelled_; }

  // Event handlers; each receives the control that raised its event.
  void FormCreate(QObject* Sender);
  void FormClose(QObject* Sender);
  void NameEditChange(QObject* Sender);
  void SortByClick(QObject* Sender);
  void cbAlClick(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  // Ctrl+O: asks for another list and shows it in place of the current one.
  void OpenShortcutActivated(QObject* Sender);

  // The criteria the controls hold now.
  SearchCriteria criteria() const;

  // The controls, in creation order.
  ui::StatusLine* Statuspanel = nullptr;
  ui::Panel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* NameEdit = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  ui::SpinEdit* MaxPoints = nullptr;
  ui::SpinEdit* MinPoints = nullptr;
  ui::RadioGroup* SortBy = nullptr;
  QLineEdit* CategoryEdit = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* cbAutoUpdate = nullptr;
  QPushButton* Button2 = nullptr;
  ui::ResultsView* ResultsMemo = nullptr;
  QGroupBox* CatBox = nullptr;
  QFrame* Bevel1 = nullptr;
  QCheckBox* cbAl = nullptr;
  QCheckBox* cbAm = nullptr;
  QCheckBox* cbElFl = nullptr;
  QCheckBox* cbAr = nullptr;
  QCheckBox* cbdv = nullptr;
  QCheckBox* cbElWo = nullptr;
  QCheckBox* cbElMe = nullptr;
  QCheckBox* cbEn = nullptr;
  QCheckBox* cbil = nullptr;
  QCheckBox* cbMm = nullptr;
  QCheckBox* cbNe = nullptr;
  QCheckBox* cbpm = nullptr;
  QCheckBox* cbNm = nullptr;
  QCheckBox* cbSu = nullptr;
  QCheckBox* cbEl = nullptr;
  QCheckBox* cbElEa = nullptr;
  QCheckBox* cbElAi = nullptr;
  QCheckBox* cbElFi = nullptr;
  QCheckBox* elWa = nullptr;
  QCheckBox* cbElSp = nullptr;
  QCheckBox* cbCo = nullptr;
  QCheckBox* cbCn = nullptr;
  QCheckBox* cbDa = nullptr;
  QCheckBox* cbDi = nullptr;
  QCheckBox* cbFo = nullptr;
  QCheckBox* cbGo = nullptr;
  QCheckBox* cbHe = nullptr;
  QCheckBox* cbIc = nullptr;
  QCheckBox* cbLi = nullptr;
  QCheckBox* cbLt = nullptr;
  QCheckBox* cbLu = nullptr;
  QCheckBox* cbSo = nullptr;
  QCheckBox* cbTi = nullptr;
  QCheckBox* cbTr = nullptr;
  // The open-file dialog's settings.
  ui::OpenFileSettings OpenDialog1;

  // The category box members in the order of kCategoryTable.
  static const std::array<QCheckBox * TSpellfm::*, kCategoryCount> kCategoryBoxes;

  // The property of a category box that carries its code.
  static constexpr const char* kCodeProperty = "categoryCode";

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Drops on the edits and the results area, which take dropped text of their own, load a
  // dropped file all the same.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Handler = void (TSpellfm::*)(QObject*);
  enum class Opened { Shown, Cancelled };

  void createControls(const DesignScale& scale);
  void createPanel1(const DesignScale& scale);
  void createCatBox(const DesignScale& scale);
  void arrangeStack(const DesignScale& scale);
  void chainTabOrder();
  void connectHandlers();
  void fitOnScreen();
  template <typename Sender, typename Signal>
  void onEvent(Sender* sender, Signal signal, Handler handler);

  // Runs a handler; a failure it raises is shown in the error box, and the program goes on.
  void runHandler(Handler handler, QObject* sender);
  void searchIfAutoUpdate();
  void search();
  // Shows the hits of `wanted` and their count, once their order is worked out.
  void showSearch(const SearchCriteria& wanted);
  // Waits until `ready`, showing past the delay that the spells are being sorted in `order`.
  void waitForOrder(SortOrder order, const std::function<bool()>& ready);
  // Replaces the results area's text with the hit lines, painted once.
  void showHits(HitLines hits);
  // The same for hits whose order is still being worked out: the rest of them are listed once it is.
  void showAwaitedHits(HitsAwaitingOrder awaiting);
  // Lists the rest of the hits shown once their order is ready.
  void followOrder();
  // Whether `event` to `watched` is to wait until every hit shown is listed.
  bool waitsForTheHits(QObject* watched, const QEvent& event) const;
  // Waits for the order of the hits shown, as a search does, and lists them all.
  void listAwaitedHits();

  // The list chosen in the open-file dialog, as the file system spells its name; nothing when the
  // dialog is cancelled.
  std::optional<QByteArray> askForAList();
  // Asks for a list and opens it. At start a cancelled load asks again, until a list is shown or
  // the dialog is cancelled; later the list is loaded beside the one shown. False when the dialog
  // is cancelled.
  bool chooseAndOpen(bool askAgainWhenCancelled);
  // The way a list reaches the window at start, before it shows, whatever the route: loads the file
  // `named` (as the file system spells it) and shows every line. A cancelled load shows nothing; a
  // failure is thrown for the error box to tell.
  Opened openAtStart(const QByteArray& named);
  // The search of `lines`, loaded from `path`, which held `before` when the load began, takes the
  // shown one's place, and its file is watched; returns the one replaced, to be released once the
  // results area has let go of it.
  std::shared_ptr<const Search> takeList(std::shared_ptr<Search> lines, const QByteArray& path,
                                         const ListFileWatch::State& before);
  // How a list loaded beside the window came: chosen in the dialog or dropped, or the file shown
  // written again.
  enum class Route { Chosen, Reload };
  // The way a list reaches the window later: loads the file `named` beside the list shown, whose
  // place it takes once it is ready, in place of any load before.
  void openBeside(const QByteArray& named, Route route);
  // Follows the load beside the window, every few milliseconds while it runs.
  void followLoad();
  // What a list loaded by `route` is to show first: the hits of these criteria, or every line.
  std::optional<SearchCriteria> firstShown(Route route) const;
  // The loaded list takes the shown one's place, its file watched, showing the hits of `wanted`
  // and their count, or every line: those worked out beside the window where they were worked out
  // for `wanted`, else worked out now. Throws what stopped the load part-way, for the error box.
  void showLoaded(ListLoad& load, const std::optional<SearchCriteria>& wanted);
  // Ends the load beside the window, telling why it failed where it did.
  void endFailedLoad();
  void cancelLoad();
  // Hands the keys typed at start, before the window showed, to the name edit.
  void handOnTypedAhead();
  void openDropped(const QDropEvent& event);
  void reloadChangedList();

  ui::OpenFileDialog& openFileDialog_;
  ui::ErrorBox& errorBox_;
  // The spell lines and wanted categories: created by FormCreate, let go by FormClose; the hit
  // lines shown keep the search until the results area lets go of them.
  std::shared_ptr<Search> search_;
  std::chrono::milliseconds progressDelay_;
  std::optional<QByteArray> fileToOpen_;
  // What the open-file dialog at start failed with, for FormCreate to tell.
  std::exception_ptr failedToAskAtStart_;
  bool startCancelled_ = false;
  // While a list is chosen or loaded at start, or a search waits for its order, a change on disk
  // waits, nothing else is opened and no list loaded beside the window takes the shown one's place.
  bool listInUse_ = false;
  // The criteria of the hits shown, or none while every line is.
  std::optional<SearchCriteria> shownSearch_;
  // The hits shown while some of them wait for their order, and what looks for it meanwhile.
  std::shared_ptr<HitLinesSource> awaitedHits_;
  QTimer orderFollower_;
  // The list being loaded beside the window, how it came, since when, and its indicator once the
  // load has taken long enough to show it.
  struct Loading {
    std::unique_ptr<ListLoad> load;
    Route route;
    QElapsedTimer since;
    std::unique_ptr<ui::LoadIndicator> indicator;
  };
  std::unique_ptr<Loading> loading_;
  QTimer loadFollower_;
  // Loads that are over, taken or cancelled, until their threads have ended.
  std::vector<std::unique_ptr<ListLoad>> endedLoads_;
  // The memory there was for a list before any was loaded.
  std::uintmax_t roomWithoutAList_ = 0;
  // Reloads in a row that found the file changing while they read it.
  int changedWhileRead_ = 0;
  // Typed into the window that showed the load at start.
  std::vector<std::unique_ptr<QEvent>> typedAhead_;
  ListRelease releasedLists_;
  ProgramSettings settings_;
  // The file of the list shown, its path as the file system spells it, and whether the user has
  // been told that it can no longer be read since it was last shown.
  QByteArray shownFile_;
  ListFileWatch shownFileWatch_;
  bool toldUnreadable_ = false;
};

}  // namespace quorvane
