#pragma once

#include <QString>
#include <optional>

namespace quorvane::ui {

// What the open-file dialog shows and accepts.
struct OpenFileSettings {
  QString title;
  QString filter;         // a file name pattern such as "*.txt"
  QString defaultSuffix;  // added to a typed name that has none, unless only the name as typed exists
  QString initialFolder;
};

// Asks the user for a file to open. The file need not exist.
class OpenFileDialog {
 public:
  virtual ~OpenFileDialog() = default;
  // The chosen file's path, or nothing when the user cancels.
  virtual std::optional<QString> choose(const OpenFileSettings& settings) = 0;
};

// The toolkit's own file dialog.
class QtOpenFileDialog : public OpenFileDialog {
 public:
  enum class Kind { PlatformWhereAvailable, Widgets };
  explicit QtOpenFileDialog(Kind kind = Kind::PlatformWhereAvailable) : kind_(kind) {}

  std::optional<QString> choose(const OpenFileSettings& settings) override;

 private:
  Kind kind_;
};

}  // namespace quorvane::ui
