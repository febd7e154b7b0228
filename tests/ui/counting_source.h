#pragma once

#include "ui/line_source.h"

namespace quorvane::test {

// Any number of spell lines, made up as they are asked for and counted, so that a test sees how
// much of the text the view reads.
class CountingSource : public ui::LineSource {
 public:
  explicit CountingSource(qsizetype lineCount) : lineCount_(lineCount) {}

  qsizetype lineCount() const override { return lineCount_; }
  QString line(qsizetype index) const override {
    ++reads_;
    return lineText(index);
  }

  static QString lineText(qsizetype index) { return QStringLiteral("Spell %1,%2,al ne").arg(index).arg(index % 250); }
  qsizetype reads() const { return reads_; }
  void resetReads() const { reads_ = 0; }

 private:
  qsizetype lineCount_;
  mutable qsizetype reads_ = 0;
};

}  // namespace quorvane::test
