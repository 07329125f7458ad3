// COPT_ReadMps and COPT_ReadLp: a model file read by HiGHS's own readers into
// a problem without columns and rows.
//
// The file is read into a scratch model first, with HiGHS's log captured
// whatever "Logging" says, and the problem changes only once all of it is
// accepted; on any refusal the problem stays as it was:
//  - a file that cannot be opened is RetCode::cannot_open, with errno left as
//    the system set it ("cannot open m.lp: No such file or directory");
//  - a file the reader cannot parse is RetCode::invalid_argument with the
//    reader's reason from its log, and so is a file the reader warns about
//    (an undefined row name, a duplicate bound, a fractional integer bound:
//    HiGHS drops or changes what it warns about, or reads what the writer of
//    the file may not have meant);
//  - what the runtime cannot hold is refused as building refuses it: a
//    semi-continuous or semi-integer column, a cost, matrix entry or
//    quadratic coefficient of 1e30 or more in magnitude, a lower bound of
//    +infinity or an upper bound of -infinity. A quadratic objective is held
//    in HiGHS as COPT_SetQuadObj holds it; its convexity is checked at the solve.
// Columns and rows keep the files' order and names, as HiGHS's readers give
// them (the LP reader names an unnamed row "HiGHS_R{index}"). No file format
// holds a binary type: an integer column with bounds [0, 1] stays 'I'.
#pragma once

#include "model_writing.hpp"
#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// Reads `path`, whose name must end in ".mps" or ".lp" (any letter case) as `format` says, into `prob`,
// which must have no columns and no rows; its objective sense and constant are the file's afterwards.
[[nodiscard]] Outcome<void> read_model(copt_prob_s& prob, const char* path, ModelFormat format);

}  // namespace copt_highs
