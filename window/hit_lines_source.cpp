#include "window/hit_lines_source.h"

#include <algorithm>
#include <string>
#include <vector>

#include "quorvane/encoding.h"

namespace quorvane {

HitLinesSource::HitLinesSource(std::shared_ptr<const Search> search, HitLines hits)
    : search_(std::move(search)), hits_(std::move(hits)) {}

qsizetype HitLinesSource::lineCount() const { return static_cast<qsizetype>(hits_.count()); }

QString HitLinesSource::line(qsizetype index) const {
  std::string scratch;
  const std::string_view text = search_->hitLine(hits_.lines[static_cast<std::size_t>(index)], hits_.order, scratch);
  QString shown(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  const std::size_t length =
      writeDisplayText(text, search_->spellLines().encoding(), reinterpret_cast<char16_t*>(shown.data()));
  shown.truncate(static_cast<qsizetype>(length));
  return shown;
}

qsizetype HitLinesSource::lengthOf(qsizetype first, qsizetype end) const {
  const SpellLines& spellLines = search_->spellLines();
  std::string scratch;
  std::size_t length = 0;
  for (auto hit = hits_.lines.begin() + first; hit != hits_.lines.begin() + end; ++hit) {
    length += hitLineDisplayLength(spellLines, *hit, hits_.order, scratch);
  }
  return static_cast<qsizetype>(length);
}

void HitLinesSource::runLengths(qsizetype first, qsizetype stride, qsizetype count, qsizetype* lengths) const {
  constexpr qsizetype kLinesForAPiece = 1 << 16;
  const auto threads = static_cast<qsizetype>(search_->threadCount());
  const qsizetype pieces = std::clamp<qsizetype>(count * stride / kLinesForAPiece, 1, threads);
  const qsizetype runsPerPiece = (count + pieces - 1) / pieces;
  search_->spreadOverThreads(static_cast<std::size_t>(pieces), [&](std::size_t index) {
    const qsizetype begin = static_cast<qsizetype>(index) * runsPerPiece;
    LineSource::runLengths(first + begin * stride, stride,
                           std::max<qsizetype>(std::min(runsPerPiece, count - begin), 0), lengths + begin);
  });
}

}  // namespace quorvane
