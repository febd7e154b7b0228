#pragma once

#include <QWidget>
#include <array>
#include <chrono>
#include <memory>

#include "quorvane/search_criteria.h"
#include "ui/load_progress_window.h"
#include "ui/open_file_dialog.h"
#include "window/category_table.h"

class QCheckBox;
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
// results area and the status line. Creating it asks for the spell file and loads it.
class TSpellfm : public QWidget {
  Q_OBJECT

 public:
  // A load that takes longer than `progressDelay` shows how far it has come in a window of its own,
  // and a search that waits longer for its order shows that it waits.
  TSpellfm(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox,
           std::chrono::milliseconds progressDelay = ui::LoadProgressWindow::kDelay);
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

  // The criteria the controls hold now.
  SearchCriteria criteria() const;

  // The controls, in creation order.
  ui::Panel* Statuspanel = nullptr;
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

 private:
  using Handler = void (TSpellfm::*)(QObject*);

  void createControls(const DesignScale& scale);
  void createPanel1(const DesignScale& scale);
  void createCatBox(const DesignScale& scale);
  void arrangeStack(const DesignScale& scale);
  void chainTabOrder();
  void connectHandlers();
  template <typename Sender, typename Signal>
  void onEvent(Sender* sender, Signal signal, Handler handler);

  // Runs a handler; a failure it raises is shown in the error box, and the program goes on.
  void runHandler(Handler handler, QObject* sender);
  void searchIfAutoUpdate();
  void search();
  // Replaces the results area's text with the hit lines, painted once.
  void showHits(HitLines hits);

  ui::OpenFileDialog& openFileDialog_;
  ui::ErrorBox& errorBox_;
  // The spell lines and wanted categories: created by FormCreate, let go by FormClose; the hit
  // lines shown keep the search until the results area lets go of them.
  std::shared_ptr<Search> search_;
  std::chrono::milliseconds progressDelay_;
  bool startCancelled_ = false;
};

}  // namespace quorvane
