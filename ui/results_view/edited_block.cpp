#include "ui/results_view/edited_block.h"

#include <QStringView>
#include <algorithm>

namespace quorvane::ui {

namespace {

// Lines up to this length are made anew from bytes each time they are asked for; a longer one is
// handed out as it is held, since it is asked for as often.
constexpr qsizetype kLongestLatin1Line = 4096;

}  // namespace

EditedBlock::EditedBlock(const QString& text, const CharacterOrigins& origins) : origins_(origins) {
  starts_.push_back(0);
  qsizetype longest = 0;
  for (qsizetype lineBreak = text.indexOf(u'\n'); lineBreak >= 0; lineBreak = text.indexOf(u'\n', lineBreak + 1)) {
    longest = std::max(longest, lineBreak - starts_.back());
    starts_.push_back(lineBreak + 1);
  }
  longest = std::max(longest, text.size() - starts_.back());
  starts_.push_back(text.size() + 1);
  starts_.shrink_to_fit();
  hold(text, longest);
}

EditedBlock::EditedBlock(const QString& line, const CharacterOrigins& origins, OneLine)
    : starts_{0, line.size() + 1}, origins_(origins) {
  hold(line, line.size());
}

void EditedBlock::hold(const QString& text, qsizetype longestLine) {
  inLatin1_ = longestLine <= kLongestLatin1Line && QtPrivate::isLatin1(text);
  if (inLatin1_) {
    latin1_ = text.toLatin1();
  } else {
    wide_ = text;
  }
}

QString EditedBlock::line(qsizetype index) const {
  const qsizetype start = offset(index);
  const qsizetype length = lineLength(index);
  if (inLatin1_) return QString::fromLatin1(latin1_.constData() + start, length);
  // A line that is the whole text is the text itself, shared.
  return wide_.mid(start, length);
}

EditedLine EditedBlock::editedLine(qsizetype index) const {
  return {line(index), origins_.mid(offset(index), lineLength(index))};
}

qsizetype EditedBlock::lineAt(qsizetype offset, qsizetype first, qsizetype end) const {
  const auto begin = starts_.begin() + first;
  return std::distance(starts_.begin(), std::upper_bound(begin, starts_.begin() + end, offset)) - 1;
}

}  // namespace quorvane::ui
