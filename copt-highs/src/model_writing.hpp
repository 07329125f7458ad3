// COPT_WriteMps and COPT_WriteLp: the model as HiGHS writes it, with the
// names the runtime keeps.
//
// Writing never changes the problem: a copy of HiGHS's model, given the names,
// is written by a scratch HiGHS instance, into a new file that replaces the
// target only once it is written whole (WholeFile); on a failure the old file
// is left as it was. A name the format cannot hold, or one an earlier column
// (row) already has in the file, is replaced in the file only, by "x{index}"
// for a column and "c{index}" for a row, with "_" appended until no other name
// in the file is the same:
//   MPS: a name must not be empty, must contain no blank or control character,
//        and must not be one of the words HiGHS's reader takes for something
//        else where a name stands (NAME, OBJSENSE, QCMATRIX, QSECTION,
//        CSECTION, RHS_V, BOUND, 'MARKER', in any letter case);
//   LP:  a name must not be empty, may contain ASCII letters, digits and
//        _ . ! " # $ % & ( ) , ; ? @ { } ~, must not start with a digit or
//        ".", must be at most 559 characters long, and must not be one of the
//        format's words (min, max, st, bounds, free, inf, end, ... in any
//        letter case).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

enum class ModelFormat { mps, lp };

// The names the file shows for the first `count` entries of `names`; `prefix`
// is 'x' for columns, 'c' for rows.
[[nodiscard]] std::vector<std::string> file_names(const NameTable& names, int count, char prefix, ModelFormat format);

// A file name that is not null and ends in ".mps" or ".lp" (any letter case) as `format` says.
[[nodiscard]] Outcome<void> check_model_file_name(const char* path, ModelFormat format);

// Writes the model to `path`, whose name must end in ".mps" or ".lp" (any letter case) as `format` says.
[[nodiscard]] Outcome<void> write_model(const copt_prob_s& prob, const char* path, ModelFormat format);

}  // namespace copt_highs
