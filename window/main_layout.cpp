// Building the main window's controls: their names, captions, fonts, places and tab order.

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "ui/group_box.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/design_scale.h"
#include "window/main.h"

namespace quorvane {

namespace {

// The client area as designed, and the design heights of the stacked parts.
constexpr int kDesignWidth = 500;
constexpr int kDesignHeight = 516;
constexpr int kPanel1Bottom = 81;
constexpr int kCatBoxBottom = 297;
constexpr int kStatuspanelTop = 499;
constexpr int kSmallFontPixels = 11;

// What the results area shows until a spell file is loaded: code, tab, name.
constexpr const char* kDesignResults =
    "Lt\tElectricity\n"
    "Lu\tLunar magic\n"
    "So\tSound-based magic\n"
    "Ti\tTime magic\n"
    "Tr\tTravel magic";

template <typename Control, typename... Args>
Control* makeControl(QWidget* parent, const char* name, Args&&... args) {
  auto* control = new Control(std::forward<Args>(args)..., parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

// A font wider than the design's would cut captions off at the right: such a control grows to
// the right until its caption fits.
void widenToFitCaptions(const QWidget& window) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const bool captioned =
        qobject_cast<QCheckBox*>(control) || (qobject_cast<QLabel*>(control) && !qobject_cast<ui::Panel*>(control));
    const int needed = control->sizeHint().width();
    if (captioned && needed > control->width()) control->resize(needed, control->height());
  }
}

QString text(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

}  // namespace

void TSpellfm::createControls(const DesignScale& scale) {
  Statuspanel = makeControl<ui::StatusLine>(this, "Statuspanel");
  Statuspanel->setText(QStringLiteral("Statuspanel"));
  Statuspanel->setFont(scale.ownFont(kSmallFontPixels));

  Panel1 = makeControl<ui::Panel>(this, "Panel1", ui::Panel::Bevel::Raised, ui::Panel::Bevel::None);
  createPanel1(scale);

  ResultsMemo = makeControl<ui::ResultsView>(this, "ResultsMemo");
  ResultsMemo->setAccessibleName(QStringLiteral("Results"));
  ResultsMemo->setPlainText(QString::fromLatin1(kDesignResults));

  CatBox = makeControl<ui::GroupBox>(this, "CatBox", QStringLiteral("Categories"));
  createCatBox(scale);

  widenToFitCaptions(*this);
  arrangeStack(scale);
  chainTabOrder();
}

void TSpellfm::createPanel1(const DesignScale& scale) {
  Label1 = makeControl<QLabel>(Panel1, "Label1", QStringLiteral("Name"));
  Label1->setGeometry(scale.rect(8, 6, 36, 14));
  Label2 = makeControl<QLabel>(Panel1, "Label2", QStringLiteral("Category: "));
  Label2->setGeometry(scale.rect(192, 8, 67, 14));

  NameEdit = makeControl<QLineEdit>(Panel1, "NameEdit");
  NameEdit->setGeometry(scale.rect(48, 5, 129, 22));
  NameEdit->setAccessibleName(Label1->text());

  GroupBox1 = makeControl<ui::GroupBox>(Panel1, "GroupBox1", QStringLiteral("Active points"));
  GroupBox1->setGeometry(scale.rect(200, 32, 185, 41));
  Label3 = makeControl<QLabel>(GroupBox1, "Label3", QStringLiteral("Max:"));
  Label3->setGeometry(scale.rect(91, 16, 30, 14));
  Label4 = makeControl<QLabel>(GroupBox1, "Label4", QStringLiteral("Min:"));
  Label4->setGeometry(scale.rect(7, 16, 26, 14));
  MaxPoints = makeControl<ui::SpinEdit>(GroupBox1, "MaxPoints");
  MaxPoints->setGeometry(scale.rect(128, 16, 49, 23));
  MaxPoints->setValue(250);
  MaxPoints->setAccessibleName(Label3->text());
  MinPoints = makeControl<ui::SpinEdit>(GroupBox1, "MinPoints");
  MinPoints->setGeometry(scale.rect(40, 16, 41, 23));
  MinPoints->setValue(0);
  MinPoints->setAccessibleName(Label4->text());

  SortBy = makeControl<ui::RadioGroup>(Panel1, "SortBy", QStringLiteral("Sort by"),
                                       QStringList{QStringLiteral("Alpha"), QStringLiteral("Points")}, 2);
  SortBy->setFont(scale.ownFont(kSmallFontPixels));
  SortBy->setGeometry(scale.rect(8, 23, 169, 31));
  SortBy->setItemIndex(0);

  CategoryEdit = makeControl<QLineEdit>(Panel1, "CategoryEdit");
  CategoryEdit->setGeometry(scale.rect(264, 8, 121, 21));
  CategoryEdit->setFont(scale.ownFont(kSmallFontPixels));
  CategoryEdit->setToolTip(QStringLiteral("Only works if category checkboxes invisible"));
  CategoryEdit->setAccessibleName(Label2->text());

  Button1 = makeControl<QPushButton>(Panel1, "Button1", QStringLiteral("&Start Search"));
  Button1->setGeometry(scale.rect(16, 55, 161, 23));
  cbAutoUpdate = makeControl<QCheckBox>(Panel1, "cbAutoUpdate", QStringLiteral("Auto-Update"));
  cbAutoUpdate->setGeometry(scale.rect(392, 8, 97, 17));
  Button2 = makeControl<QPushButton>(Panel1, "Button2", QStringLiteral("Hide categories"));
  Button2->setGeometry(scale.rect(387, 48, 112, 25));
}

void TSpellfm::createCatBox(const DesignScale& scale) {
  Bevel1 = makeControl<QFrame>(CatBox, "Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Bevel1->setFocusPolicy(Qt::NoFocus);
  Bevel1->setGeometry(scale.rect(315, 8, 177, 97));

  for (std::size_t i = 0; i < kCategoryCount; ++i) {
    const CategoryBox& row = kCategoryTable[i];
    auto* box = new QCheckBox(text(row.caption), CatBox);
    box->setObjectName(text(row.boxName));
    box->setProperty(kCodeProperty, text(row.code));
    box->setGeometry(scale.rect(row.left, row.top, row.width, kCategoryBoxHeight));
    this->*kCategoryBoxes[i] = box;
  }
}

// Panel1 and CatBox keep their heights across the full width, the status line stays at the
// bottom, and the results area takes what is left, growing upward while CatBox is hidden.
void TSpellfm::arrangeStack(const DesignScale& scale) {
  Panel1->setFixedHeight(scale.span(0, kPanel1Bottom));
  CatBox->setFixedHeight(scale.span(kPanel1Bottom, kCatBoxBottom));
  Statuspanel->setFixedHeight(scale.span(kStatuspanelTop, kDesignHeight));

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(Panel1);
  stack->addWidget(CatBox);
  stack->addWidget(ResultsMemo, 1);
  stack->addWidget(Statuspanel);

  resize(scale.span(0, kDesignWidth), scale.span(0, kDesignHeight));
  fitOnScreen();
}

// The window never takes more than the screen has room for, its frame included once the window
// system has framed it: on a small screen the results area takes what the fixed parts leave.
void TSpellfm::fitOnScreen() {
  const QRect room = screen()->availableGeometry();
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  const QSize fits = room.size().shrunkBy(frame);
  if (width() > fits.width() || height() > fits.height())
    resize(std::min(width(), fits.width()), std::min(height(), fits.height()));
  if (isVisible() && !room.contains(frameGeometry())) {
    move(std::clamp(frameGeometry().left(), room.left(),
                    std::max(room.left(), room.right() + 1 - frameGeometry().width())),
         std::clamp(frameGeometry().top(), room.top(),
                    std::max(room.top(), room.bottom() + 1 - frameGeometry().height())));
  }
}

// Tab goes through the upper panel, the results area, then the category boxes in table order.
// Of the sort group only its chosen item takes part (the group sees to that).
void TSpellfm::chainTabOrder() {
  std::vector<QWidget*> chain{NameEdit,     MaxPoints, MinPoints,    SortBy->item(0), SortBy->item(1),
                              CategoryEdit, Button1,   cbAutoUpdate, Button2,         ResultsMemo};
  for (QCheckBox* TSpellfm::*box : kCategoryBoxes) chain.push_back(this->*box);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace quorvane
