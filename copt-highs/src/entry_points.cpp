// The COPT entry points, each a thin shell: check the handles, run the
// operation, and turn its refusal, or any exception, into a return code.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "HConfig.h"
#include "attributes.hpp"
#include "callbacks.hpp"
#include "copt_abi/entry_points.h"
#include "live_handles.hpp"
#include "model_building.hpp"
#include "model_changes.hpp"
#include "model_writing.hpp"
#include "parameters.hpp"
#include "pool_queries.hpp"
#include "problem.hpp"
#include "return_codes.hpp"
#include "solve.hpp"
#include "solve_control.hpp"

// The # operator does not expand its argument, so the version macros go through the outer macro,
// which expands them first: 1, 2, 3 becomes "1" "." "2" "." "3", and the adjacent literals join
// into 1.2.3. COPT_HIGHS_TEXT(HIGHS_VERSION_MAJOR) on its own would give the macro's name.
#define COPT_HIGHS_TEXT(x) #x
#define COPT_HIGHS_VERSION_TEXT(major, minor, patch) \
    COPT_HIGHS_TEXT(major) "." COPT_HIGHS_TEXT(minor) "." COPT_HIGHS_TEXT(patch)

// Every entry point of the list, exported (the version script, made from the
// same list, keeps everything else local).
extern "C" {
// Each name##_fn is a function type, so this line declares a function and leaves the parameter
// list unused. The definitions below take C linkage and default visibility from these declarations
// and must match them exactly: one with other parameters would be a separate C++ overload, and the
// declared C name would have no body.
#define COPT_HIGHS_EXPORT(name, parameters) __attribute__((visibility("default"))) name##_fn name;
NAX_COPT_ENTRY_POINTS(COPT_HIGHS_EXPORT)
NAX_COPT_OPTIONAL_ENTRY_POINTS(COPT_HIGHS_EXPORT)
#undef COPT_HIGHS_EXPORT
}

namespace {

using copt_highs::fail;
using copt_highs::Outcome;
using copt_highs::RetCode;

// No exception leaves the library: allocation failure and anything HiGHS
// throws become return codes.
template <class Body>
int guarded(Body&& body) noexcept {
    // Only the body runs inside the try. The function is noexcept, so an exception out of a
    // handler would end the process: fail must not throw.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return fail(RetCode::out_of_memory, "out of memory");
    } catch (...) {
        return fail(RetCode::internal_error, "internal error in the HiGHS runtime");
    }
}

int result(const Outcome<void>& outcome) noexcept { return outcome ? 0 : fail(outcome.error()); }

// Called once a handle has failed its check, to say in which way: null has a code of its own, any
// other pointer is an invalid argument. The pointer is not followed.
int bad_problem(const copt_prob* prob) noexcept {
    return prob == nullptr ? fail(RetCode::null_argument, "the problem handle is null")
                           : fail(RetCode::invalid_argument, "the handle is not a problem");
}

int bad_environment() noexcept { return fail(RetCode::invalid_argument, "the handle is not an environment"); }

// Null is tested first, so the register is asked about non-null pointers alone. The answer holds
// only at the moment of the call, so COPT_Interrupt, which may come from another thread, uses
// with_live instead.
bool is_problem(const copt_prob* prob) noexcept { return prob != nullptr && copt_highs::live_handles().is_live(prob); }

// Runs `body` on a checked problem handle.
template <class Body>
int with_problem(copt_prob* prob, Body&& body) noexcept {
    if (!is_problem(prob)) return bad_problem(prob);
    // Runs before each body, once the handle is known to be live, and outside guarded:
    // with_problem is noexcept, so an exception from here would end the process instead of
    // becoming a return code.
    copt_highs::settle_interrupt(*prob);
    return guarded([&] { return body(*prob); });
}

int null_name() noexcept { return fail(RetCode::null_argument, "the name is null"); }

// The parameter getters: one field of the named parameter, of the getter's kind, into *value.
template <class Value>
int read_parameter(copt_prob* prob, const char* name, Value* value, copt_highs::ParamField field) noexcept {
    // Both pointers are checked before the handle, so a call with several mistakes is told of the
    // name first, then the value address, then the problem.
    if (name == nullptr) return null_name();
    if (value == nullptr) return fail(RetCode::null_argument, "the address for the value is null");
    // The type of the caller's pointer picks the kind: int* asks for an integer parameter,
    // double*, the other type used below, for a real one.
    constexpr auto kind = std::is_same_v<Value, int> ? copt_highs::ParamKind::integer : copt_highs::ParamKind::real;
    return with_problem(prob, [&](copt_prob_s& p) {
        auto got = copt_highs::get_parameter(p, name, kind, field);
        if (!got) return fail(got.error());
        *value = static_cast<Value>(*got);  // an int parameter's values are ints
        return 0;
    });
}

// A new handle is registered before it is handed out; on failure nothing is left.
template <class Handle>
int create(Handle** out) noexcept {
    return guarded([&] {
        // The unique_ptr owns the handle until release: if add throws, the handle is freed, *out
        // is not written and guarded returns the code. Releasing it before add would leak it on
        // that path.
        auto handle = std::make_unique<Handle>();
        copt_highs::live_handles().add(handle.get());
        *out = handle.release();
        return 0;
    });
}

// Unregistered first, so that no other thread finds it while it is deleted.
template <class Handle>
void destroy(Handle*& handle) noexcept {
    copt_highs::live_handles().remove(handle);
    delete handle;
    // The parameter is a reference to the caller's own pointer, so a second delete through the
    // same variable finds null and returns 0.
    handle = nullptr;
}

}  // namespace

int COPT_GetBanner(char* buffer, int buffer_size) {
    if (buffer == nullptr) return fail(RetCode::null_argument, "the banner buffer is null");
    // A size of 0 must not get past this point: below, it is converted to the unsigned size_t and
    // reduced by 1, which would wrap to the largest value and let the whole text be copied.
    if (buffer_size <= 0) return fail(RetCode::invalid_argument, "the banner buffer size must be positive");
    static constexpr char kBanner[] = "Quorlix COPT-compatible runtime on HiGHS " COPT_HIGHS_VERSION_TEXT(
        HIGHS_VERSION_MAJOR, HIGHS_VERSION_MINOR, HIGHS_VERSION_PATCH);
    // Text that does not fit is cut, not refused. Both - 1 leave out a terminator, the literal's
    // own and the one written below: a buffer of 8 gets 7 characters and the terminator at index
    // 7, a buffer of 1 an empty string.
    const std::size_t length = std::min(sizeof kBanner - 1, static_cast<std::size_t>(buffer_size) - 1);
    std::memcpy(buffer, kBanner, length);
    buffer[length] = '\0';
    return 0;
}

int COPT_GetRetcodeMsg(int code, char* buffer, int buffer_size) {
    return copt_highs::write_retcode_message(code, buffer, buffer_size);
}

int COPT_CreateEnv(copt_env** env) {
    if (env == nullptr) return fail(RetCode::null_argument, "the address for the environment is null");
    return create(env);
}

int COPT_DeleteEnv(copt_env** env) {
    if (env == nullptr) return fail(RetCode::null_argument, "the address of the environment is null");
    // Deleting nothing succeeds, but a non-null handle must be live, since destroy deletes
    // whatever it is given.
    if (*env == nullptr) return 0;
    if (!copt_highs::live_handles().is_live(*env)) return bad_environment();
    destroy(*env);
    return 0;
}

int COPT_CreateProb(copt_env* env, copt_prob** prob) {
    if (env == nullptr) return fail(RetCode::null_argument, "the environment handle is null");
    if (!copt_highs::live_handles().is_live(env)) return bad_environment();
    if (prob == nullptr) return fail(RetCode::null_argument, "the address for the problem is null");
    // The environment is only checked, not passed on: create uses the problem's default
    // constructor, so nothing here ties the problem to its environment.
    return create(prob);
}

int COPT_DeleteProb(copt_prob** prob) {
    if (prob == nullptr) return fail(RetCode::null_argument, "the address of the problem is null");
    if (*prob == nullptr) return 0;
    if (!is_problem(*prob)) return bad_problem(*prob);
    destroy(*prob);
    return 0;
}

// Changes reach HiGHS as they are made; there is nothing pending.
int COPT_Update(copt_prob* prob) {
    // Still goes through with_problem, so a bad handle is refused and settle_interrupt runs as in
    // the other calls.
    return with_problem(prob, [](copt_prob_s&) { return 0; });
}

int COPT_AddCols(copt_prob* prob, int num_cols, const double* objective, const int* col_begin, const int* col_count,
                 const int* row_index, const double* element, const char* types, const double* lower,
                 const double* upper, const char* const* names) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::add_columns(p, num_cols, objective, col_begin, col_count, row_index, element, types,
                                              lower, upper, names));
    });
}

int COPT_AddRows(copt_prob* prob, int num_rows, const int* row_begin, const int* row_count, const int* col_index,
                 const double* element, const char* senses, const double* bound, const double* upper,
                 const char* const* names) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::add_rows(p, num_rows, row_begin, row_count, col_index, element, senses, bound,
                                           upper, names));
    });
}

int COPT_SetColObj(copt_prob* prob, int num, const int* cols, const double* values) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_column_objective(p, num, cols, values));
    });
}

int COPT_SetObjConst(copt_prob* prob, double constant) {
    return with_problem(prob,
                        [&](copt_prob_s& p) { return result(copt_highs::set_objective_constant(p, constant)); });
}

int COPT_SetObjSense(copt_prob* prob, int sense) {
    return with_problem(prob, [&](copt_prob_s& p) { return result(copt_highs::set_objective_sense(p, sense)); });
}

int COPT_SetIntParam(copt_prob* prob, const char* name, int value) {
    if (name == nullptr) return null_name();
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_parameter(p, name, copt_highs::ParamKind::integer, value));
    });
}

int COPT_SetDblParam(copt_prob* prob, const char* name, double value) {
    if (name == nullptr) return null_name();
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_parameter(p, name, copt_highs::ParamKind::real, value));
    });
}

// The eight parameter getters from here on differ in two things only: int* or double* fixes the
// kind through template deduction, and the last argument says which field is read. The checks are
// all in read_parameter.
int COPT_GetIntParam(copt_prob* prob, const char* paramName, int* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::current);
}

int COPT_GetIntParamDef(copt_prob* prob, const char* paramName, int* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::default_value);
}

int COPT_GetIntParamMin(copt_prob* prob, const char* paramName, int* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::minimum);
}

int COPT_GetIntParamMax(copt_prob* prob, const char* paramName, int* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::maximum);
}

int COPT_GetDblParam(copt_prob* prob, const char* paramName, double* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::current);
}

int COPT_GetDblParamDef(copt_prob* prob, const char* paramName, double* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::default_value);
}

int COPT_GetDblParamMin(copt_prob* prob, const char* paramName, double* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::minimum);
}

int COPT_GetDblParamMax(copt_prob* prob, const char* paramName, double* value) {
    return read_parameter(prob, paramName, value, copt_highs::ParamField::maximum);
}

int COPT_GetIntAttr(copt_prob* prob, const char* name, int* value) {
    if (name == nullptr) return null_name();
    if (value == nullptr) return fail(RetCode::null_argument, "the address for the value is null");
    return with_problem(prob, [&](copt_prob_s& p) {
        auto got = copt_highs::get_int_attribute(p, name);
        // *value is written on success alone; a refusal leaves the caller's variable as it was.
        if (!got) return fail(got.error());
        *value = *got;
        return 0;
    });
}

int COPT_GetDblAttr(copt_prob* prob, const char* name, double* value) {
    if (name == nullptr) return null_name();
    if (value == nullptr) return fail(RetCode::null_argument, "the address for the value is null");
    return with_problem(prob, [&](copt_prob_s& p) {
        auto got = copt_highs::get_double_attribute(p, name);
        if (!got) return fail(got.error());
        *value = *got;
        return 0;
    });
}

// The test for a running solve sits inside the body because it reads the problem, and so needs a
// handle already found live.
int COPT_Solve(copt_prob* prob) {
    return with_problem(prob, [](copt_prob_s& p) {
        // HiGHS cannot run inside its own run.
        if (p.search != nullptr)
            return fail(RetCode::invalid_argument, "the problem is being solved: its callback cannot solve it again");
        return result(copt_highs::solve(p));
    });
}

int COPT_GetSolution(copt_prob* prob, double* values) {
    return with_problem(prob, [&](copt_prob_s& p) { return result(copt_highs::get_solution(p, values)); });
}

int COPT_GetLpSolution(copt_prob* prob, double* values, double* slack, double* row_dual, double* reduced_cost) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::get_lp_solution(p, values, slack, row_dual, reduced_cost));
    });
}

// From any thread: the problem is kept from deletion while the request is made.
int COPT_Interrupt(copt_prob* prob) {
    if (prob == nullptr) return bad_problem(prob);
    // with_problem would not do here: is_live answers and lets go, so a delete on another thread
    // could fall between the check and the use. with_live does the lookup and the request as one
    // step and gives false, with nothing requested, when the handle is not live.
    if (!copt_highs::live_handles().with_live(prob, copt_highs::request_interrupt)) return bad_problem(prob);
    return 0;
}

int COPT_SetLogCallback(copt_prob* prob, COPT_LogCallback* logcb, void* userdata) {
    return with_problem(prob,
                        [&](copt_prob_s& p) { return result(copt_highs::set_log_callback(p, logcb, userdata)); });
}

int COPT_SetLogFile(copt_prob* prob, const char* logfilename) {
    errno = 0;  // a failed open alone leaves a reason in errno
    return with_problem(prob, [&](copt_prob_s& p) {
        auto set = copt_highs::set_log_file(p, logfilename);
        if (set) return 0;
        // Saved before fail runs, because library calls made there may change errno, and put back
        // afterwards so that the caller can read why the open failed. A refusal for another reason
        // can thus be told by errno 0.
        const int reason = errno;
        const int code = fail(set.error());
        errno = reason;
        return code;
    });
}

// Lower and upper bounds share set_column_bounds, and the row setters share set_row_bounds in the
// same way; only the Side argument tells the two apart.
int COPT_SetColLower(copt_prob* prob, int num, const int* list, const double* lower) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_column_bounds(p, copt_highs::Side::lower, num, list, lower));
    });
}

int COPT_SetColUpper(copt_prob* prob, int num, const int* list, const double* upper) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_column_bounds(p, copt_highs::Side::upper, num, list, upper));
    });
}

int COPT_SetColType(copt_prob* prob, int num, const int* list, const char* type) {
    return with_problem(prob, [&](copt_prob_s& p) { return result(copt_highs::set_column_types(p, num, list, type)); });
}

int COPT_SetRowLower(copt_prob* prob, int num, const int* list, const double* lower) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_row_bounds(p, copt_highs::Side::lower, num, list, lower));
    });
}

int COPT_SetRowUpper(copt_prob* prob, int num, const int* list, const double* upper) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::set_row_bounds(p, copt_highs::Side::upper, num, list, upper));
    });
}

// The column comes before the row, here and in set_element. Both are plain ints, so the compiler
// would not notice a swap.
int COPT_SetElem(copt_prob* prob, int iCol, int iRow, double newElem) {
    return with_problem(prob, [&](copt_prob_s& p) { return result(copt_highs::set_element(p, iCol, iRow, newElem)); });
}

// colVal is not const although list is: the definition has to repeat the declared function type
// exactly, or it would not be the exported function.
int COPT_AddMipStart(copt_prob* prob, int num, const int* list, double* colVal) {
    return with_problem(prob, [&](copt_prob_s& p) { return result(copt_highs::add_mip_start(p, num, list, colVal)); });
}

int COPT_WriteMps(copt_prob* prob, const char* mpsfilename) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::write_model(p, mpsfilename, copt_highs::ModelFormat::mps));
    });
}

int COPT_WriteLp(copt_prob* prob, const char* lpfilename) {
    return with_problem(prob, [&](copt_prob_s& p) {
        return result(copt_highs::write_model(p, lpfilename, copt_highs::ModelFormat::lp));
    });
}

int COPT_SetCallback(copt_prob* prob, COPT_CallbackFn* cb, int cbctx, void* userdata) {
    return with_problem(prob, [&](copt_prob_s& p) { return result(copt_highs::set_callback(p, cb, cbctx, userdata)); });
}

// The callback's entry points take its data, not a problem: they are refused
// outside the call the data was made for (callbacks.hpp).
int COPT_GetCallbackInfo(void* cbdata, const char* cbinfo, void* p_val) {
    // Called without with_problem or guarded: there is no problem handle to check, and the
    // function returns a ready code, not an Outcome. It must let no exception out, and the same
    // goes for the next two entry points.
    return copt_highs::get_callback_info(cbdata, cbinfo, p_val);
}

int COPT_AddCallbackSolution(void* cbdata, const double* sol, double* p_objval) {
    return copt_highs::add_callback_solution(cbdata, sol, p_objval);
}

int COPT_AddCallbackLazyConstr(void* cbdata, int nRowMatCnt, const int* rowMatIdx, const double* rowMatElem,
                               char cRowSense, double dRowRhs) {
    return copt_highs::add_callback_lazy_constraint(cbdata, nRowMatCnt, rowMatIdx, rowMatElem, cRowSense, dRowRhs);
}

int COPT_GetPoolObjVal(copt_prob* prob, int iSol, double* p_objVal) {
    // The address is checked first, then the handle, then the solution index, in pool_objective.
    if (p_objVal == nullptr) return fail(RetCode::null_argument, "the address for the value is null");
    return with_problem(prob, [&](copt_prob_s& p) {
        auto got = copt_highs::pool_objective(p, iSol);
        if (!got) return fail(got.error());
        *p_objVal = *got;
        return 0;
    });
}

int COPT_GetPoolSolution(copt_prob* prob, int iSol, int num, const int* list, double* colVal) {
    return with_problem(prob, [&](copt_prob_s& p) {
        // pool_solution is given the caller's array to fill, unlike pool_objective, whose value is
        // returned and copied out above.
        return result(copt_highs::pool_solution(p, iSol, num, list, colVal));
    });
}
