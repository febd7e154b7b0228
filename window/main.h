#pragma once

#include <QByteArray>
#include <QWidget>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "quorvane/search_criteria.h"
#include "ui/load_progress_window.h"
#include "ui/open_file_dialog.h"
#include "ui/status_line.h"
#include "window/category_table.h"
#include "window/list_file_watch.h"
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
class Search;
struct HitLines;

namespace ui {
class ErrorBox;
class Panel;
class RadioGroup;
class ResultsView;
class SpinEdit;
}  // namespace ui

// The main window: the search criteria on the upper panel, the category group below it, the
// results area and the status line. Creating it loads the spell file named to it, or asks for one
// and loads that. Later the user opens another list with Ctrl+O or by dropping a file on the
// window, and the window reloads the list it shows when the file changes on disk.
class TSpellfm : public QWidget {
  Q_OBJECT

 public:
  // A load that takes longer than `progressDelay` shows how far it has come in a window of its own,
  // and a search that waits longer for its order shows that it waits.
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
  // Replaces the results area's text with the hit lines, painted once.
  void showHits(HitLines hits);

  // Asks for a list and shows it. At start a cancelled load asks again, until a list is shown or
  // the dialog is cancelled; later it keeps the current list. False when the dialog is cancelled.
  bool chooseAndOpen(bool askAgainWhenCancelled);
  // The one way a list reaches the window, whatever the route: loads the file `named` (as the
  // file system spells it) beside the current list and shows it in its place, as after a load at
  // start, with the current search run at once if Auto-Update is ticked. A cancelled or failed
  // load keeps the current list; a failure is thrown for the error box to tell.
  Opened openList(const QByteArray& named);
  void openDropped(const QDropEvent& event);
  void reloadChangedList();

  ui::OpenFileDialog& openFileDialog_;
  ui::ErrorBox& errorBox_;
  // The spell lines and wanted categories: created by FormCreate, let go by FormClose; the hit
  // lines shown keep the search until the results area lets go of them.
  std::shared_ptr<Search> search_;
  std::chrono::milliseconds progressDelay_;
  std::optional<QByteArray> fileToOpen_;
  bool startCancelled_ = false;
  // While a list is chosen or loaded, or a search waits for its order, a change on disk waits and
  // nothing else is opened.
  bool listInUse_ = false;
  ProgramSettings settings_;
  // The file of the list shown, its path as the file system spells it, and whether the user has
  // been told that it can no longer be read since it was last shown.
  QByteArray shownFile_;
  ListFileWatch shownFileWatch_;
  bool toldUnreadable_ = false;
};

}  // namespace quorvane
