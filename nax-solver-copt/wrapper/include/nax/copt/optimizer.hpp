// The COPT adapter: one object owns one native COPT problem in a shared
// environment and implements ModelLike and Optimizer on it.
//
// How it differs from the C API:
//  - every input is checked before COPT is called; a failed call changes
//    nothing on this side (counters, cached solution);
//  - bounds are clamped into [-1e30, 1e30]; NaN never reaches COPT;
//  - a batch of variables or constraints is one COPT call;
//  - the objective is always replaced whole;
//  - the last solve's status, column values and objective value are cached;
//    row activities, row duals and reduced costs are fetched on first request
//    after a solve and cached with them.
//
//   auto opt = nax::copt::CoptOptimizer::New(env);
//   auto ids = opt->add_variables(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
//   auto code = opt->optimize();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "nax/copt/api.hpp"
#include "nax/copt/callback_context.hpp"
#include "nax/copt/copt_rows.hpp"
#include "nax/copt/env.hpp"
#include "nax/copt/problem.hpp"
#include "nax/copt/utils.hpp"
#include "nax/core/op_error.hpp"
#include "nax/solver_api/optimizer.hpp"

namespace nax::copt {

// Unknown statuses give kTerminationOther; limits with a solution at hand give kTerminationLimit.
inline constexpr std::uint32_t kTerminationOther = 0;
inline constexpr std::uint32_t kTerminationOptimal = 1;
inline constexpr std::uint32_t kTerminationInfeasible = 2;
inline constexpr std::uint32_t kTerminationUnbounded = 3;
inline constexpr std::uint32_t kTerminationLimit = 4;

[[nodiscard]] std::uint32_t termination_code(int copt_status, bool has_solution);

// Checks one type character and gives COPT's column type for it.
[[nodiscard]] Result<char> map_variable_type(char32_t vtype);

// `n` values from an optional bounds argument; refuses a wrong length and NaN.
[[nodiscard]] Result<std::vector<double>> expand_bounds(std::optional<BoundsType> bounds, std::uint64_t n,
                                                        const char* label, double default_value);

// The column types of a block: absent (COPT's default, continuous), one type for all
// columns, or one per column as bytes or as code points.
using ColumnTypes = std::variant<std::monostate, char32_t, std::span<const char>, std::span<const char32_t>>;

// A block of columns whose arrays are read where they are; an absent array is not
// passed to COPT, whose defaults then apply (lower bound 0, upper bound infinity, no cost).
struct ColumnBlockView {
    std::optional<std::span<const double>> lower;
    std::optional<std::span<const double>> upper;
    ColumnTypes types;
    std::optional<std::span<const double>> objective;
};

// The formats write() knows, chosen by the file name's suffix (".mps" or ".lp",
// any letter case); absent for any other name.
enum class ModelFileFormat { Mps, Lp };
[[nodiscard]] std::optional<ModelFileFormat> model_file_format(std::string_view path);

// The value of a COPT attribute: integer attributes are int, real ones double.
using ModelAttrValue = std::variant<int, double>;

// A parameter's current value, default, minimum and maximum, each of its kind:
// std::int64_t for an integer parameter, double for a real one, bool for Silent.
struct ParamInfo {
    AttrValue value;
    AttrValue default_value;
    AttrValue minimum;
    AttrValue maximum;
};

// An irreducible infeasible subsystem: the ids of the variables whose lower
// (upper) bound and of the constraints whose lower (upper) side belong to it.
struct IisMembers {
    std::vector<std::uint64_t> var_lower;
    std::vector<std::uint64_t> var_upper;
    std::vector<std::uint64_t> con_lower;
    std::vector<std::uint64_t> con_upper;
};

// One value per column or row of the last solve; absent when it found no solution.
using SolutionValues = std::optional<std::span<const double>>;

// How COPT_Solve is run when the caller has its own way (say, with its
// interpreter released): given the table and the problem, it makes the call and
// returns its code.
class SolveRunner {
public:
    virtual int run(const CoptApi& api, copt_prob* prob) noexcept = 0;

protected:
    ~SolveRunner() = default;
};

class CoptOptimizer : public ModelLike<CoptOptimizer> {
public:
    // COPT_CreateProb under the environment's lock; on failure `env` is released.
    [[nodiscard]] static Result<CoptOptimizer> New(SharedCoptEnv env);

    // Member order makes the release order: COPT_DeleteProb, then the
    // environment handle, then the table handle.
    CoptOptimizer(CoptOptimizer&&) noexcept = default;
    CoptOptimizer& operator=(CoptOptimizer&&) = delete;
    CoptOptimizer(const CoptOptimizer&) = delete;
    CoptOptimizer& operator=(const CoptOptimizer&) = delete;
    ~CoptOptimizer() = default;

    // COPT_AddCols, once per batch; `before_add` is told just before it.
    [[nodiscard]] Result<std::vector<VarId>> add_variables(std::uint64_t n, std::optional<NameType> names,
                                                           std::optional<VarTypeList> vtypes,
                                                           std::optional<BoundsType> lbs,
                                                           std::optional<BoundsType> ubs,
                                                           BeforeAdd* before_add = nullptr);
    // A block of n columns with add_variables' checks and texts (lengths, NaN, order,
    // types), and objective coefficients checked as set_objective_coefficient checks
    // them; the index of the first, the others following it. Without names none are
    // passed. The arrays reach COPT in place in one COPT_AddCols call, unless a bound
    // lies beyond +-1e30: then the columns go in chunks of kClampChunk, each chunk's
    // bounds clamped into a buffer of that size. Should COPT fail after accepting some
    // chunks, those columns stay added and counted. `before_add` is told before the first call.
    static constexpr std::size_t kClampChunk = 1 << 16;
    [[nodiscard]] Result<std::uint64_t> add_variable_block(std::uint64_t n, const ColumnBlockView& block,
                                                           std::optional<NameList> names,
                                                           BeforeAdd* before_add = nullptr);
    // COPT_AddRows, once per batch; `before_add` is told just before it.
    [[nodiscard]] Result<std::vector<ConstrId>> add_constraints(std::vector<ScalarFunctionType> functions,
                                                                std::vector<ScalarSetType> sets,
                                                                std::optional<NameList> names,
                                                                BeforeAdd* before_add = nullptr);
    // The same for a batch of linear functions, whose coefficients reach COPT without a copy.
    [[nodiscard]] Result<std::vector<ConstrId>> add_linear_constraints(LinearFunctionArrays functions,
                                                                std::vector<ScalarSetType> sets,
                                                                std::optional<NameList> names,
                                                                BeforeAdd* before_add = nullptr);
    // Rows in compressed sparse row form (see CsrRowsView), read where they are;
    // the index of the first, the others following it. COPT_AddRows, once, with
    // no names when none are given; `before_add` is told just before it.
    [[nodiscard]] Result<std::uint64_t> add_csr_constraints(const CsrRowsView& rows, std::optional<NameList> names,
                                                            BeforeAdd* before_add = nullptr);
    // COPT_SetColObj (dense, every column), COPT_SetObjConst, COPT_SetObjSense;
    // first COPT_DelQuadObj when set_quadratic_objective may have left a quadratic part.
    [[nodiscard]] Status set_objective(ScalarFunctionType function, ObjectiveSense sense);
    // COPT_SetQuadObj: the quadratic part becomes exactly sum coeffs[k] * x[var1s[k]] * x[var2s[k]].
    // Lengths first (WrongLength), then ids (InvalidVariableIndex) and values (finite, below 1e30
    // in magnitude); needs COPT_SetQuadObj and COPT_DelQuadObj (missing_entry_point's error).
    [[nodiscard]] OpStatus set_quadratic_objective(std::vector<std::uint64_t> var1s, std::vector<std::uint64_t> var2s,
                                                   std::vector<double> coeffs);
    // COPT_ComputeIIS, "HasIIS" (0: Other "the model is feasible ..."), then the four
    // membership getters over every column and row. Needs all five entry points; keeps
    // the cached solution.
    [[nodiscard]] Result<IisMembers> compute_iis();

    // Changes of what was added (model_changes). Each checks everything before
    // COPT is called, its ids first (OutOfRange, as check_variable_ids), then the
    // lengths of the lists (WrongLength); the optional entry points need the library
    // to provide them (missing_entry_point's error otherwise, nothing changed). A
    // change COPT accepted discards the cached solution, even when a second call then
    // fails. The bounds setters refuse a lower bound of +infinity (1e30 or more) and an
    // upper bound of -infinity (-1e30 or less), before the first call.
    // COPT_SetColLower and COPT_SetColUpper for the sides given (absent sides kept).
    [[nodiscard]] OpStatus set_variable_bounds(std::uint64_t var, std::optional<double> lb, std::optional<double> ub);
    // One COPT_SetColLower call and one COPT_SetColUpper call, for the lists given.
    [[nodiscard]] OpStatus set_variables_bounds(std::vector<std::uint64_t> vars, std::optional<std::vector<double>> lbs,
                                              std::optional<std::vector<double>> ubs);
    // COPT_SetColType; the bounds stay as they are.
    [[nodiscard]] OpStatus set_variable_type(std::uint64_t var, char32_t vtype);
    // COPT_SetRowLower and COPT_SetRowUpper on the row's sum of coefficient x value.
    [[nodiscard]] OpStatus set_constraint_bounds(std::uint64_t con, std::optional<double> lb, std::optional<double> ub);
    // COPT_SetElem (column first); 0 removes the entry.
    [[nodiscard]] OpStatus set_coefficient(std::uint64_t con, std::uint64_t var, double value);
    // COPT_SetColObj for one column.
    [[nodiscard]] OpStatus set_objective_coefficient(std::uint64_t var, double value);
    // COPT_AddMipStart; keeps the cached solution.
    [[nodiscard]] OpStatus set_mip_start(std::vector<std::uint64_t> vars, std::vector<double> values);
    // COPT_WriteMps or COPT_WriteLp; keeps the cached solution. A refusal before COPT is
    // called (a NUL in the path, the entry point missing) is Refused; COPT's failure to
    // write the file is CannotWrite.
    [[nodiscard]] OpStatus write(const std::string& path, ModelFileFormat format) const;
    // COPT_ReadMps or COPT_ReadLp into the problem, which the caller has checked holds no
    // variables and constraints, then "Cols" and "Rows": the counts the ids go on from.
    // The cached solution and objective are discarded. A NUL in the path or the entry
    // point missing is Refused before the call; the library's failure is as set_log_file's.
    [[nodiscard]] OpStatus read(const std::string& path, ModelFileFormat format);

    // COPT_SetIntParam or COPT_SetDblParam, on the problem.
    [[nodiscard]] Status set_optimizer_attr(OptimizerAttr attr, AttrValue value);
    // The current value of a parameter: Silent is "Logging" 0 (COPT_GetIntParam),
    // TimeLimit is COPT_GetDblParam; a Raw name is tried with COPT_GetIntParam,
    // then read with COPT_GetDblParam. Needs both getters (missing_entry_point's error).
    [[nodiscard]] Result<AttrValue> get_optimizer_attr(const OptimizerAttr& attr) const;
    // The same, with the default, minimum and maximum (the Def, Min and Max getters
    // of its kind; Silent's range is false to true). Needs all eight getters.
    [[nodiscard]] Result<ParamInfo> get_param_info(const OptimizerAttr& attr) const;
    // COPT_Update.
    [[nodiscard]] Status update();
    // COPT_Solve (through `runner` when one is given), then the attributes and
    // (with a solution) the column values.
    [[nodiscard]] Result<std::uint32_t> optimize(SolveRunner* runner = nullptr);
    // COPT_Interrupt, for stopping this optimizer's solves from another thread;
    // missing_entry_point's error when the library leaves it out.
    [[nodiscard]] Result<COPT_Interrupt_fn*> interrupt_entry() const {
        return optional_entry(*api_, &CoptApi::COPT_Interrupt, "COPT_Interrupt");
    }
    // Sends COPT's log to `callback` from the next solve on: COPT_SetLogCallback,
    // then "LogToConsole" 0, tried once per problem. Nothing when the library
    // lacks COPT_SetLogCallback or "LogToConsole" was set through
    // set_optimizer_attr; when either call fails the log stays on the console.
    void route_log(COPT_LogCallback* callback, void* userdata);
    // COPT_SetLogFile: COPT's own log file from now on, none for an absent path.
    // The library lacking it or a NUL in the path is Refused, before the call;
    // a failure that left errno set is CannotOpen with it (the runtime leaves
    // the system's reason for a file it cannot open), any other failure Refused.
    [[nodiscard]] OpStatus set_log_file(const std::optional<std::string>& path);
    // missing_entry_point's error when the library lacks COPT_SetLogCallback, so
    // that route_log could never send a line anywhere.
    [[nodiscard]] Status check_log_callback() const;

    // COPT_SetCallback(cb, contexts, userdata): `cb` is called during the next
    // solves in the contexts given (a bitwise OR of COPT_CBCONTEXT_ codes); a null
    // `cb` with no contexts removes it. missing_entry_point's error without it.
    [[nodiscard]] Status set_callback(COPT_CallbackFn* cb, int contexts, void* userdata);
    // What the callback may do in the call COPT made with `cbdata` on `prob`;
    // valid only during that call.
    [[nodiscard]] CoptCallbackContext callback_context(copt_prob* prob, void* cbdata, int context) const {
        return CoptCallbackContext(*api_, prob, cbdata, context, num_variables_, num_constraints_);
    }

    // The solution pool of the last solve, best first: its size (attribute
    // "PoolSols"), and solution k's objective (COPT_GetPoolObjVal) and column
    // values at `ids` or all of them (COPT_GetPoolSolution). The entry point is
    // checked first (missing_entry_point's error), then the ids, then k
    // (OutOfRange "pool solution index {k} is out of range (the model has {n}
    // pool solutions)").
    [[nodiscard]] Result<int> pool_size() const;
    [[nodiscard]] OpResult<double> pool_objective_value(std::uint64_t k) const;
    [[nodiscard]] OpResult<std::vector<double>> pool_solution(std::uint64_t k,
                                                              const std::optional<std::vector<std::uint64_t>>& ids) const;

    // Inline: this is the hottest per-call path from Python.
    [[nodiscard]] std::optional<double> get_var_value(std::uint64_t index) const {
        if (!solution_ || index >= solution_->size()) return std::nullopt;
        return (*solution_)[index];
    }
    [[nodiscard]] std::optional<double> get_objective_value() const { return objective_value_; }

    // The column values of the last solve, in column order.
    [[nodiscard]] SolutionValues var_values() const {
        if (!solution_) return std::nullopt;
        return std::span<const double>(*solution_);
    }
    // Row activities: COPT_GetLpSolution(values, slack, NULL, NULL) on first request.
    [[nodiscard]] Result<SolutionValues> row_activities();
    // Row duals and reduced costs: one COPT_GetLpSolution(values, NULL, rowDual,
    // redCost) on the first request of either; COPT refuses them for a MIP.
    [[nodiscard]] Result<SolutionValues> row_duals();
    [[nodiscard]] Result<SolutionValues> reduced_costs();

    // COPT_GetIntAttr or COPT_GetDblAttr by the attribute's documented kind; an
    // unknown name is tried as an integer, then as a real attribute.
    [[nodiscard]] Result<ModelAttrValue> get_model_attr(const std::string& name) const;

    // Reading back what the model holds (optimizer_read_back). Each checks its ids
    // first (OutOfRange, as check_variable_ids), then needs the library to provide
    // the entry point (missing_entry_point's error otherwise), and calls COPT only
    // for a non-empty list. Lists follow the ids given; absent ids mean every
    // variable (constraint) in id order. Bounds at or beyond COPT's infinity (1e30)
    // read as infinities; every other value as COPT gives it.
    using IdList = std::optional<std::vector<std::uint64_t>>;
    struct BoundLists {
        std::vector<double> lower;
        std::vector<double> upper;
    };
    struct RowEntries {
        std::vector<std::uint64_t> vars;
        std::vector<double> coefficients;
    };
    // COPT_GetColName (COPT_GetRowName) twice per name: the size it needs, then the name.
    [[nodiscard]] OpResult<std::vector<std::string>> variable_names(const IdList& vars) const;
    [[nodiscard]] OpResult<std::vector<std::string>> constraint_names(const IdList& cons) const;
    // COPT_GetColInfo (COPT_GetRowInfo) "LB", then "UB".
    [[nodiscard]] OpResult<BoundLists> variable_bounds(const IdList& vars) const;
    [[nodiscard]] OpResult<BoundLists> constraint_bounds(const IdList& cons) const;
    // COPT_GetColType: 'C', 'B' or 'I' as COPT reports them.
    [[nodiscard]] OpResult<std::vector<char>> variable_types(const IdList& vars) const;
    // COPT_GetColInfo "Obj".
    [[nodiscard]] OpResult<std::vector<double>> objective_coefficients(const IdList& vars) const;
    // COPT_GetElem (column first); 0 where the row has no entry for the variable.
    [[nodiscard]] OpResult<double> coefficient(std::uint64_t con, std::uint64_t var) const;
    // COPT_GetRows for the one row: its number of entries, then the entries, in COPT's order.
    [[nodiscard]] OpResult<RowEntries> row(std::uint64_t con) const;
    // COPT_GetIntAttr "ObjSense": true when COPT maximizes (-1).
    [[nodiscard]] Result<bool> objective_maximizes() const;
    // COPT_GetDblAttr "ObjConst".
    [[nodiscard]] Result<double> objective_constant() const;

    // Deleting (optimizer_deletion): the ids are checked (OutOfRange), then each
    // may appear once (Duplicate), then the entry point must be there; one
    // COPT_DelCols (COPT_DelRows) call with the ids in increasing order. COPT
    // renumbers the remaining columns (rows) down in order; so do the ids here,
    // and the next new id is the new count. The cached solution is discarded. An
    // empty list changes nothing and calls nothing.
    [[nodiscard]] OpStatus delete_variables(std::vector<std::uint64_t> vars);
    [[nodiscard]] OpStatus delete_constraints(std::vector<std::uint64_t> cons);

    void invalidate_solution();

    // OutOfRange "variable index 5 is out of range (the model has 3 variables)"
    // for the first id past the end, or the same for constraints.
    [[nodiscard]] OpStatus check_variable_ids(std::span<const std::uint64_t> ids) const;
    [[nodiscard]] OpStatus check_constraint_ids(std::span<const std::uint64_t> ids) const;

    [[nodiscard]] std::uint64_t num_variables() const { return num_variables_; }
    [[nodiscard]] std::uint64_t num_constraints() const { return num_constraints_; }
    [[nodiscard]] std::optional<std::uint32_t> status() const { return status_; }

private:
    template <class Functions>
    Result<std::vector<ConstrId>> add_rows(Functions functions, const std::vector<ScalarSetType>& sets,
                                           std::optional<NameList> names, BeforeAdd* before_add);
    // COPT_AddRows of `n` rows (n > 0) numbered from num_constraints_, then counted.
    [[nodiscard]] Status append_rows(int n, const RowBlock& block);

    CoptOptimizer(std::shared_ptr<const CoptApi> api, SharedCoptEnv env, CoptProblem prob)
        : api_(std::move(api)), env_(std::move(env)), prob_(std::move(prob)) {}

    // One COPT call on the problem: `entry` is the table's field, `args` follow the problem.
    template <class Context, class Entry, class... Args>
    [[nodiscard]] Status call(const Context& context, Entry* CoptApi::*entry, Args... args) const {
        return copt_call(*api_, context, (*api_).*entry, prob_.get(), args...);
    }
    // COPT_GetIntAttr (int) or COPT_GetDblAttr (double), the value set to 0 beforehand.
    template <class T, class Context>
    [[nodiscard]] Result<T> attribute(const char* name, const Context& context) const {
        T value{};
        Status done;
        if constexpr (std::is_same_v<T, int>)
            done = call(context, &CoptApi::COPT_GetIntAttr, name, &value);
        else
            done = call(context, &CoptApi::COPT_GetDblAttr, name, &value);
        if (!done) return std::unexpected(std::move(done.error()));
        return value;
    }
    // One call of an optional entry point: missing_entry_point's error when the library lacks it.
    template <class Entry, class... Args>
    [[nodiscard]] Status call_optional(const char* name, Entry* CoptApi::*entry, Args... args) const {
        auto found = optional_entry(*api_, entry, name);
        if (!found) return std::unexpected(std::move(found.error()));
        return copt_call(*api_, name, *found, prob_.get(), args...);
    }
    // Both sides of columns or rows, each side given in one call; `lower_name` and
    // `upper_name` are the entry points' names.
    template <class Entry>
    [[nodiscard]] Status set_sides(const char* lower_name, Entry* CoptApi::*lower_entry, const char* upper_name,
                                   Entry* CoptApi::*upper_entry, const std::vector<int>& indices,
                                   const std::optional<std::vector<double>>& lower,
                                   const std::optional<std::vector<double>>& upper);
    // The pool's index `k` as COPT's int, checked against "PoolSols".
    [[nodiscard]] OpResult<int> pool_index(std::uint64_t k) const;
    // Fills duals_ and reduced_costs_ with one COPT call.
    [[nodiscard]] Status fetch_duals();
    // COPT_DelQuadObj when a quadratic part may be there; nothing otherwise.
    [[nodiscard]] Status clear_quadratic_objective();

    std::uint64_t num_variables_ = 0;
    std::uint64_t num_constraints_ = 0;
    // Whether route_log has been tried, and whether the caller chose the console log.
    bool log_route_tried_ = false;
    bool log_to_console_set_ = false;
    std::optional<ScalarFunctionType> objective_;
    // set_quadratic_objective may have left a quadratic part that set_objective must clear.
    bool quadratic_objective_ = false;
    std::optional<ObjectiveSense> objective_sense_;
    // The cached solution: status_, solution_ and objective_value_ from the
    // solve, the rest fetched on request; all discarded together.
    std::optional<std::uint32_t> status_;
    std::optional<std::vector<double>> solution_;
    std::optional<double> objective_value_;
    std::optional<std::vector<double>> activities_;
    std::optional<std::vector<double>> duals_;
    std::optional<std::vector<double>> reduced_costs_;
    // Destroyed in reverse: the problem first, then the environment, then the table.
    std::shared_ptr<const CoptApi> api_;
    SharedCoptEnv env_;
    CoptProblem prob_;
};

static_assert(Optimizer<CoptOptimizer>);

}  // namespace nax::copt
