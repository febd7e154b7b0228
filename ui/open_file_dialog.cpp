#include "ui/open_file_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace quorvane::ui {

namespace {

// A name without an extension means the file with the default one when that file exists; failing
// that, what exists under the name as typed; failing both, the name with the extension, which the
// load then reports as missing.
QString withDefaultSuffix(const QString& path, const QString& suffix) {
  if (suffix.isEmpty() || QFileInfo(path).fileName().contains(u'.')) return path;
  const QString suffixed = path + u'.' + suffix;
  if (!QFileInfo::exists(suffixed) && QFileInfo::exists(path)) return path;
  return suffixed;
}

// The toolkit's dialog reads double quotes in a typed name as marks around several names, and
// keeps only what it finds between them. One file is asked for here, so a typed name with quotes
// is the file of that whole name in the folder the dialog shows (or that folder, opened).
class WholeNameDialog : public QFileDialog {
 public:
  WholeNameDialog(const QString& title, const QString& folder, const QString& filter)
      : QFileDialog(nullptr, title, folder, filter) {}

  // Only the widgets dialog has a name edit of its own; call once the kind of dialog is set.
  void takeTypedNamesWhole() {
    typed_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (typed_ == nullptr || buttons == nullptr) return;
    // After the dialog's own check of the name, which takes the quotes for marks.
    connect(typed_, &QLineEdit::textChanged, this, [this, buttons](const QString& text) {
      if (QPushButton* open = buttons->button(QDialogButtonBox::Open); open && text.contains(u'"'))
        open->setEnabled(true);
    });
  }

  // The whole name typed, if it holds quotes.
  std::optional<QString> typedWhole() const { return whole_; }

  void accept() override {
    if (typed_ == nullptr || !typed_->text().contains(u'"')) return QFileDialog::accept();
    const QString path = directory().absoluteFilePath(typed_->text());
    if (QFileInfo(path).isDir()) {
      setDirectory(path);
      typed_->clear();
      return;
    }
    whole_ = path;
    QDialog::accept();
  }

 private:
  QLineEdit* typed_ = nullptr;
  std::optional<QString> whole_;
};

}  // namespace

std::optional<QString> QtOpenFileDialog::choose(const OpenFileSettings& settings) {
  WholeNameDialog dialog(settings.title, settings.initialFolder, settings.filter);
  dialog.setObjectName("OpenDialog1");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, kind_ == Kind::Widgets);
  dialog.takeTypedNamesWhole();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (const std::optional<QString> whole = dialog.typedWhole())
    return withDefaultSuffix(*whole, settings.defaultSuffix);
  if (dialog.selectedFiles().isEmpty()) return std::nullopt;
  return withDefaultSuffix(dialog.selectedFiles().constFirst(), settings.defaultSuffix);
}

}  // namespace quorvane::ui
