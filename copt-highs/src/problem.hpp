// The objects behind the opaque COPT handles.
//
// An environment holds nothing a problem needs after its creation, so either
// may be deleted first. A problem owns one HiGHS instance and keeps the counts
// the entry points check indices against, so that no call scans the model.
// Entry points accept only handles that are alive (live_handles.hpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Highs.h"
#include "extreme_values.hpp"
#include "kept_result.hpp"
#include "name_table.hpp"
#include "solution_pool.hpp"
#include "copt_abi/entry_points.h"

namespace copt_highs {
struct MipSearch;
}

struct copt_env_s {};

namespace copt_highs {
struct IisRecord;
}

struct copt_prob_s {
    copt_prob_s();
    copt_prob_s(const copt_prob_s&) = delete;
    copt_prob_s& operator=(const copt_prob_s&) = delete;
    ~copt_prob_s();

    Highs highs;
    // The names given to columns and rows live here, not in HiGHS: HiGHS takes
    // names one at a time (rebuilding its name index on each) and refuses empty ones.
    copt_highs::NameTable col_names;
    copt_highs::NameTable row_names;
    int num_cols = 0;
    int num_rows = 0;
    int num_integer_cols = 0;
    // Which columns are binary ('B'): HiGHS holds them as integer columns with
    // bounds narrowed to [0, 1], and bound changes keep them narrowed. Empty
    // while no column was ever binary, else one flag per column.
    std::vector<bool> binary_cols;
    // The last COPT_ComputeIIS's answer (iis.hpp); null while none was computed.
    std::unique_ptr<copt_highs::IisRecord> iis;
    // COPT_AddMipStart's start, by increasing column, until COPT_Solve hands it to HiGHS.
    std::vector<int> mip_start_cols;
    std::vector<double> mip_start_values;
    // "Logging": HiGHS writes its log only while a solve runs and this is 1.
    int logging = 1;
    // "LogToConsole": the log also goes to standard output (else only to the log callback).
    int log_to_console = 1;
    // The value of every parameter as the caller set it, in the parameter table's
    // order (parameters.cpp); empty while none was set, every one at its default.
    std::vector<double> parameter_values;

    // Where COPT_Interrupt stands (solve_control.hpp): changed from any thread,
    // read at HiGHS's interrupt checks.
    std::atomic<int> interrupt_state{0};
    // The COPT log callback and the text HiGHS logged after its last full line.
    std::mutex log_mutex;
    COPT_LogCallback* log_callback = nullptr;
    void* log_userdata = nullptr;
    std::string log_pending;
    // COPT_SetLogFile's file, written as HiGHS logs; null: none.
    std::FILE* log_file = nullptr;
    // COPT_SetCallback's function, its contexts and userdata; null: none (callbacks.hpp).
    COPT_CallbackFn* callback = nullptr;
    int callback_contexts = 0;
    void* callback_userdata = nullptr;
    // The MIP search of the running solve, for HiGHS's MIP events; null outside it.
    copt_highs::MipSearch* search = nullptr;
    // The last solve's solution pool, and what it found where HiGHS no longer
    // holds it (lazy_constraints.hpp).
    copt_highs::SolutionPool pool;
    copt_highs::KeptResult kept;
    double last_solve_seconds = 0.0;
    // The last solve ended optimal, so its basis is worth starting the next one from.
    bool last_solve_optimal = false;
    // The model's largest values, which every solve decides on (extreme_values.hpp):
    // each change of the model reports to it.
    copt_highs::KeptLargestValues largest;
    // HiGHS calls a model without columns "empty" and solved whatever its rows
    // say; the last solve records whether a row excludes 0 (then: infeasible).
    bool empty_model_infeasible = false;

    // Scratch for finding repeated indices within one sparse vector: the
    // stamp of the vector that last used each index, and where that entry went.
    std::vector<std::uint64_t> index_stamp;
    std::vector<int> index_position;
    std::uint64_t next_stamp = 1;
};
