// The double's state: the live environments and problems with what they were
// given, the call and lifecycle logs, and what the tests scripted. One mutex
// guards all of it; every entry point and control function holds it while it runs.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <tuple>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "copt_abi/entry_points.h"

struct copt_env_s {
    int number;
};

struct copt_prob_s {
    struct Column {
        std::optional<std::string> name;
        char type;
        double lb;
        double ub;
        double obj;
    };
    struct Row {
        std::optional<std::string> name;
        double lb;
        double ub;
        std::vector<std::pair<int, double>> entries;  // (column, value)
    };

    copt_prob_s(int number, int env) : number(number), env(env) {}

    int number;
    int env;
    std::vector<Column> cols;
    std::vector<Row> rows;
    double obj_const = 0.0;
    int obj_sense = 1;
    std::map<std::string, int> int_params;
    std::map<std::string, double> dbl_params;
    // Optional entry points: the log callback, and an interrupt not yet spent by a solve.
    COPT_LogCallback* log_callback = nullptr;
    void* log_userdata = nullptr;
    bool interrupt_requested = false;
    // COPT_AddMipStart: one (column, value) list per call, in call order.
    std::vector<std::vector<std::pair<int, double>>> mip_starts;
    // COPT_SetQuadObj's terms (row, column, value) as given; COPT_DelQuadObj empties them.
    std::vector<std::tuple<int, int, double>> quad_terms;
    // Whether COPT_ComputeIIS was called; the membership getters answer only then.
    bool iis_computed = false;
    // COPT_SetCallback: the solve's callback, its contexts and userdata.
    COPT_CallbackFn* callback = nullptr;
    int callback_contexts = 0;
    void* callback_userdata = nullptr;
};

namespace fakecopt {

// The cbdata of one call of the solve's callback: numbered from 1 in the order
// of the calls since the last reset, valid only while that call runs.
struct CallbackData {
    int number;
    int context;
    copt_prob* prob;
};

}  // namespace fakecopt

namespace fakecopt {

struct State {
    struct Failure {
        int code;
        int times;  // < 0: every call
    };
    struct Call {
        std::string fn;
        std::string json;
    };

    std::vector<Call> calls;
    std::vector<std::string> lifecycle;
    std::map<std::string, Failure> failures;
    std::map<int, std::string> messages;
    int retcode_msg_code = 0;
    std::map<std::string, int> create_modes;
    std::map<std::string, int> int_attrs;
    std::map<std::string, double> dbl_attrs;
    std::vector<double> solution;
    // What COPT_Solve hands to a problem's log callback, one line per call.
    std::vector<std::string> log_lines;
    // How long COPT_Solve runs unless it is interrupted.
    double solve_seconds = 0.0;
    std::vector<double> row_duals;
    std::vector<double> reduced_costs;
    // The IIS the membership getters report, by side (IisSide): entry i for column or row i, else 0.
    std::array<std::vector<int>, 4> iis_members;
    // The contexts in which COPT_Solve calls the callback set, in order (those
    // the callback was set for), whether it calls from a thread of its own, the
    // values COPT_GetCallbackInfo reports by name, and the call running now.
    std::vector<int> callback_script;
    bool callback_on_own_thread = false;
    std::map<std::string, std::vector<double>> callback_info;
    const CallbackData* active_callback = nullptr;
    int next_callback = 1;
    // The objectives of the solution pool, best first.
    std::vector<double> pool;
    int next_env = 1;
    int next_prob = 1;
    // Live handles in creation order; the double owns them until the caller deletes them.
    std::vector<copt_env*> envs;
    std::vector<copt_prob*> probs;
    // The last text handed to a test; valid until the next control call.
    std::string text;

    State() { reset(); }

    void reset();
    // The scripted code for this call of `fn`, if any; counts the call against its script.
    std::optional<int> scripted_failure(const std::string& fn);
    [[nodiscard]] int create_mode(const std::string& fn) const;

    [[nodiscard]] bool is_live(const copt_env* env) const;
    [[nodiscard]] bool is_live(const copt_prob* prob) const;
    // The column value reported for column i.
    [[nodiscard]] double solution_value(std::size_t i) const;
    // Pool solution k's value of column j.
    [[nodiscard]] static double pool_value(int k, int j) { return k + 0.5 * j; }
    // The row dual and reduced cost reported for row or column i: scripted, else 0.
    [[nodiscard]] double row_dual_value(std::size_t i) const;
    [[nodiscard]] double reduced_cost_value(std::size_t i) const;
    // Whether the scripted IIS has a member; "HasIIS" after COPT_ComputeIIS.
    [[nodiscard]] bool iis_has_member() const;
};

// The four sides of the IIS getters, in the order of fakecopt_set_iis.
enum IisSide { kIisColLower = 0, kIisColUpper = 1, kIisRowLower = 2, kIisRowUpper = 3 };

// What one problem holds, as fakecopt_prob_json hands it out.
[[nodiscard]] std::string prob_json(const copt_prob& prob);

// The one state, locked for as long as the returned guard lives.
class LockedState {
public:
    LockedState();
    State* operator->() { return &state_; }
    State& operator*() { return state_; }

private:
    std::scoped_lock<std::mutex> guard_;
    State& state_;
};

}  // namespace fakecopt
