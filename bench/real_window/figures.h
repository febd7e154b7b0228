#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::bench {

// The figures of one measurement over several rounds, each a number of milliseconds (or any unit)
// or nothing where the round failed.
class Figures {
 public:
  void add(std::optional<double> figure) { figures_.push_back(figure); }
  // The median of the rounds that gave one, as "12.3" (with the spread as " (10.1-15.0)"),
  // "failed" when none did, and "n failed" after it when some did not.
  std::string summary(int decimals = 1) const;
  std::optional<double> median() const;

 private:
  std::vector<std::optional<double>> figures_;
};

// The machine's load average over the last minute, as `uptime` gives it.
double loadAverage();

// Prints `row` of a table whose columns are `widths` wide, the first left-aligned.
void printRow(const std::vector<std::string>& row, const std::vector<int>& widths);

}  // namespace quorvane::bench
