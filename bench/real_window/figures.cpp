/*
 * Reduces the rounds of a measurement to a median and a line of text, and prints such texts as
 * aligned table rows. Failed rounds are kept as empty entries, left out of the median and the
 * spread but counted in the summary.
 */
#include "figures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace quorvane::bench {
namespace {

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::optional<double> Figures::median() const {
  std::vector<double> given;
  for (const std::optional<double>& figure : figures_) {
    if (figure) given.push_back(*figure);
  }
  if (given.empty()) return std::nullopt;
  std::sort(given.begin(), given.end());
  const std::size_t middle = given.size() / 2;
  // Given 10, 12, 20 and 40, middle is 2 and the result (12 + 20) / 2 = 16.
  return given.size() % 2 == 1 ? given[middle] : (given[middle - 1] + given[middle]) / 2;
}

std::string Figures::summary(int decimals) const {
  const std::optional<double> middle = median();
  const auto failed = std::count(figures_.begin(), figures_.end(), std::nullopt);
  if (!middle) return "failed";
  std::string text = fixed(*middle, decimals);
  std::vector<double> given;
  for (const std::optional<double>& figure : figures_) {
    if (figure) given.push_back(*figure);
  }
  // A single figure has no spread to show.
  if (given.size() > 1) {
    const auto [low, high] = std::minmax_element(given.begin(), given.end());
    text += " (" + fixed(*low, decimals) + "-" + fixed(*high, decimals) + ")";
  }
  if (failed > 0) text += ", " + std::to_string(failed) + " failed";
  return text;
}

double loadAverage() {
  std::ifstream file("/proc/loadavg");
  // Stays 0 when the file cannot be opened.
  double lastMinute = 0;
  file >> lastMinute;
  return lastMinute;
}

void printRow(const std::vector<std::string>& row, const std::vector<int>& widths) {
  for (std::size_t column = 0; column < row.size(); ++column) {
    // A column beyond the widths given is printed unpadded.
    const int width = column < widths.size() ? widths[column] : 0;
    std::printf(column == 0 ? "%-*s" : "  %*s", width, row[column].c_str());
  }
  std::printf("\n");
  // Shows each row at once, even when the output is a pipe.
  std::fflush(stdout);
}

}  // namespace quorvane::bench
