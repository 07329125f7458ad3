// What the runtime adds to the LP files HiGHS's writer makes, so that the file
// reads back with the same column ids and other readers accept it:
//  - the objective names every column, in id order, with its coefficient, 0
//    included: HiGHS's LP reader numbers columns by their first appearance and
//    drops a column that never appears, and HiGHS's writer leaves out zero
//    costs (an objective without any, bare, is refused by other readers);
//  - an empty row gets the term 0 times the first column, which HiGHS's writer
//    would leave bare ("c0: >= +1", refused by other readers); HiGHS's reader
//    drops the zero entry again.
// HiGHS's writer is given the model with every cost 0, and its objective line
// gets the terms inserted after " obj:" as the file is written:
//
//     auto filled = with_zero_terms_for_empty_rows(model);   // the model HiGHS writes, if any row is empty
//     LpObjectiveTerms terms(file, sense, costs, names);
//     pipe_into(file, produce, std::ref(terms));
//     if (!terms.complete()) ...                             // HiGHS wrote no objective line
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Highs.h"
#include "return_codes.hpp"
#include "whole_file.hpp"

namespace copt_highs {

// A copy of the column-wise `model` in which each row without entries has a zero entry in column 0;
// none when every row has an entry or there is no column.
[[nodiscard]] std::optional<HighsModel> with_zero_terms_for_empty_rows(const HighsModel& model);

// Passes HiGHS's LP text on to `file`, with the objective's terms inserted.
class LpObjectiveTerms {
public:
    // `costs` and `names` (the file's column names) are read while the file is written.
    LpObjectiveTerms(WholeFile& file, ObjSense sense, const std::vector<double>& costs,
                     const std::vector<std::string>& names);

    [[nodiscard]] Outcome<void> operator()(std::span<const char> bytes);
    // The objective line was found and the terms written.
    [[nodiscard]] bool complete() const { return inserted_; }

private:
    [[nodiscard]] Outcome<void> insert_terms();

    WholeFile& file_;
    const std::vector<double>& costs_;
    const std::vector<std::string>& names_;
    // HiGHS's text up to and including " obj:", as its writer begins every file; what has arrived of it.
    std::string expected_;
    std::string arrived_;
    bool inserted_ = false;
};

}  // namespace copt_highs
