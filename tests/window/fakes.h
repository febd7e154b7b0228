#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "ui/error_box.h"
#include "ui/open_file_dialog.h"

namespace quorvane::test {

// An open-file dialog that gives a prepared answer and remembers what it was asked.
class ScriptedOpenFileDialog : public ui::OpenFileDialog {
 public:
  explicit ScriptedOpenFileDialog(std::optional<QString> answer) : answer_(std::move(answer)) {}

  std::optional<QString> choose(const ui::OpenFileSettings& settings) override {
    asked.push_back(settings);
    return answer_;
  }

  // The answer from the next time it is asked on.
  void answerFromNowOn(std::optional<QString> answer) { answer_ = std::move(answer); }

  std::vector<ui::OpenFileSettings> asked;

 private:
  std::optional<QString> answer_;
};

// An error box that records what it would have shown.
class RecordingErrorBox : public ui::ErrorBox {
 public:
  struct Shown {
    QString caption;
    QString text;
  };

  void show(const QString& caption, const QString& text) override { shown.push_back({caption, text}); }

  std::vector<Shown> shown;
};

}  // namespace quorvane::test
