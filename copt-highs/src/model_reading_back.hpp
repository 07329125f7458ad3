// Reading back what the problem holds: column and row information, column
// types, names, single matrix entries and whole rows.
//
// Values are those HiGHS holds, bit for bit, except that HiGHS's infinite
// bounds read as COPT's -1e30 and 1e30. A column or row added without a name
// (or with the empty one) reads as "x{index}" or "c{index}", the name a file
// written by the runtime gives it unless another column or row has that name.
// Lists may name an index more than once; every index is checked before
// anything is written.
#pragma once

#include <string>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

enum class Axis { columns, rows };

// COPT_GetColInfo / COPT_GetRowInfo: "LB", "UB", and for columns "Obj".
[[nodiscard]] Outcome<void> get_info(const copt_prob_s& prob, Axis axis, const char* info_name, int count,
                                     const int* list, double* info);
// COPT_GetColType: 'C', 'B' or 'I'.
[[nodiscard]] Outcome<void> get_column_types(const copt_prob_s& prob, int count, const int* list, char* types);
// The name of a column or row as it reads back.
[[nodiscard]] Outcome<std::string> name_of(const copt_prob_s& prob, Axis axis, int index);
// COPT_GetColName / COPT_GetRowName: the name into `buffer`, cut to fit and
// NUL-terminated (a null buffer or a size of 0 writes nothing), and the size
// it needs, NUL included, into *required (when not null).
[[nodiscard]] Outcome<void> get_name(const copt_prob_s& prob, Axis axis, int index, char* buffer, int buffer_size,
                                     int* required);
// COPT_GetElem: 0 where the matrix has no entry.
[[nodiscard]] Outcome<void> get_element(const copt_prob_s& prob, int col, int row, double* value);
// COPT_GetRows: each row's entries by increasing column. Without `cols` only
// the number of entries (and, where given, begins and counts) is written;
// with it, `capacity` must hold them all, else nothing is written but *required.
[[nodiscard]] Outcome<void> get_rows(const copt_prob_s& prob, int count, const int* list, int* begins, int* counts,
                                     int* cols, double* values, int capacity, int* required);

}  // namespace copt_highs
