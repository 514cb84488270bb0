#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/records/record_io.h"
#include "data/records/records.h"

namespace report {

/// The hotel's fees on the branches' charges summed by branch, each fee to
/// the cent as it was taken, each branch once, in the order it first appears.
class branch_fees {
 public:
  void add(const data::charge_record& c) {
    auto found =
        std::find_if(sums_.begin(), sums_.end(), [&c](const auto& f) { return f.first == c.branch; });
    if (found == sums_.end()) found = sums_.insert(sums_.end(), {c.branch, 0.0});
    found->second += data::to_cent(c.fee);
  }
  [[nodiscard]] auto begin() const { return sums_.begin(); }
  [[nodiscard]] auto end() const { return sums_.end(); }

 private:
  std::vector<std::pair<std::string, double>> sums_;
};

}  // namespace report
