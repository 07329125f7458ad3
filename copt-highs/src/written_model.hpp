// What the runtime adds to the files HiGHS's writers make, so that a file reads
// back as the same model, with the same ids, and other readers accept it:
//  - a row without bounds gets the lower side -1e30, which HiGHS's readers and
//    the runtime read as no bound: HiGHS's MPS writer would write it as a
//    second objective row and its LP writer leave it out, and its readers would
//    drop it, moving every later row down;
//  - in an LP file, the objective names every column, in id order, with its
//    coefficient, 0 included: HiGHS's LP reader numbers columns by their first
//    appearance and drops a column that never appears, and HiGHS's writer
//    leaves out zero costs (an objective without any, bare, is refused by other
//    readers). HiGHS's writer is given every cost as 0, and its objective line
//    gets the terms inserted after " obj:" as the file is written;
//  - in an LP file, an empty row gets the term 0 times the first column, which
//    HiGHS's writer would leave bare ("c0: >= +1", refused by other readers);
//    HiGHS's reader drops the zero entry again.
//
//     auto changed = as_written(model, format);   // a copy, when anything needs to change
//     LpObjectiveTerms terms(file, sense, costs, names);
//     pipe_into(file, produce, std::ref(terms));
//     if (!terms.complete()) ...                  // HiGHS wrote no objective line
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Highs.h"
#include "model_writing.hpp"
#include "return_codes.hpp"
#include "whole_file.hpp"

namespace copt_highs {

// A copy of the column-wise `model` with the rows changed as above for `format`; none when no row
// needs a change.
[[nodiscard]] std::optional<HighsModel> as_written(const HighsModel& model, ModelFormat format);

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
