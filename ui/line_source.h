#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace quorvane::ui {

// The lines a results view shows, read on demand; the view asks only for lines it lays out.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual qsizetype lineCount() const = 0;
  virtual QString line(qsizetype index) const = 0;  // without any line break
  // The characters of lines [first, end), line breaks not counted. A source that knows its
  // lines' lengths answers without making their text.
  virtual qsizetype lengthOf(qsizetype first, qsizetype end) const {
    qsizetype length = 0;
    for (qsizetype index = first; index < end; ++index) length += line(index).size();
    return length;
  }
  // lengthOf() of all the lines, where the source knows it without summing them in their order;
  // otherwise nothing.
  virtual std::optional<qsizetype> wholeLength() const { return std::nullopt; }
  // lengthOf() of `count` runs of `stride` lines from `first`, written to `lengths`, one a run;
  // runs end at the last line. A source may answer many runs at once faster than one by one.
  virtual void runLengths(qsizetype first, qsizetype stride, qsizetype count, qsizetype* lengths) const {
    for (qsizetype run = 0; run < count; ++run) {
      const qsizetype from = std::min(first + run * stride, lineCount());
      lengths[run] = lengthOf(from, std::min(from + stride, lineCount()));
    }
  }
};

// A source holding its lines in a string list.
class StringListSource : public LineSource {
 public:
  explicit StringListSource(QStringList lines) : lines_(std::move(lines)) {}
  qsizetype lineCount() const override { return lines_.size(); }
  QString line(qsizetype index) const override { return lines_.at(index); }

 private:
  QStringList lines_;
};

}  // namespace quorvane::ui
