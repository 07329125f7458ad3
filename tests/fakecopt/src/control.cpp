// The control functions that tests call on the loaded double.
#include <algorithm>
#include <new>
#include <string_view>

#include "json_writer.hpp"
#include "state.hpp"

#pragma GCC visibility push(default)
#include "fakecopt/control.h"
#pragma GCC visibility pop

namespace fakecopt {
namespace {

// A test that runs the double out of memory gets no text instead of an exception
// crossing into its C or ctypes caller.
template <class Body>
auto guarded(Body&& body, decltype(body()) fallback) noexcept {
    try {
        return body();
    } catch (...) {
        // A catch-all is needed because the function is noexcept: an exception that got past it
        // would end the process. Changes the body made before it threw are not rolled back.
        return fallback;
    }
}

// Keeps `json` as the text handed out and returns it.
const char* hand_out(State& state, std::string json) {
    // The text lives in the shared state, so the returned pointer outlasts the caller's lock. The
    // next hand_out replaces it, whichever function calls it, so a test that wants two texts must
    // copy the first.
    state.text = std::move(json);
    return state.text.c_str();
}

}  // namespace

// Sits outside the anonymous namespace because write_model uses it too. model_of reads the column,
// row and objective keys back by name, so a change to those keys or to their nesting must be made
// in both places.
std::string prob_json(const copt_prob& prob) {
    JsonWriter json;
    json.begin_object().key("cols").begin_array();
    for (const auto& col : prob.cols) {
        json.begin_object();
        json.key("name");
        // An unnamed column is written as null and one named "" as an empty string, so the two
        // stay distinct when the text is read back.
        if (col.name)
            json.string(*col.name);
        else
            json.null();
        // The type is a single char with no terminator after it, hence the view of length 1: 'B'
        // becomes "B".
        json.key("type").string(std::string_view(&col.type, 1));
        json.key("lb").number(col.lb).key("ub").number(col.ub).key("obj").number(col.obj);
        json.end_object();
    }
    json.end_array().key("rows").begin_array();
    for (const auto& row : prob.rows) {
        json.begin_object();
        json.key("name");
        if (row.name)
            json.string(*row.name);
        else
            json.null();
        json.key("lb").number(row.lb).key("ub").number(row.ub);
        json.key("entries").begin_array();
        // Each entry is a pair [column, value]; model_of relies on that order.
        for (const auto& [col, value] : row.entries) json.begin_array().integer(col).number(value).end_array();
        json.end_array().end_object();
    }
    json.end_array();
    json.key("obj_const").number(prob.obj_const).key("obj_sense").integer(prob.obj_sense);
    json.key("int_params").begin_object();
    for (const auto& [name, value] : prob.int_params) json.key(name).integer(value);
    json.end_object().key("dbl_params").begin_object();
    for (const auto& [name, value] : prob.dbl_params) json.key(name).number(value);
    json.end_object().key("mip_starts").begin_array();
    for (const auto& start : prob.mip_starts) {
        json.begin_array();
        for (const auto& [col, value] : start) json.begin_array().integer(col).number(value).end_array();
        json.end_array();
    }
    json.end_array().key("quad_terms").begin_array();
    for (const auto& [row, col, value] : prob.quad_terms)
        json.begin_array().integer(row).integer(col).number(value).end_array();
    json.end_array().end_object();
    return json.take();
}

}  // namespace fakecopt

using fakecopt::guarded;
using fakecopt::LockedState;

void fakecopt_reset(void) {
    // The lambda returns true only because guarded takes a fallback of the body's return type, and
    // a parameter cannot be void.
    guarded([] { LockedState()->reset(); return true; }, false);
}

const char* fakecopt_calls_json(void) {
    return guarded(
        [] {
            LockedState state;
            std::string json = "[";
            for (const auto& call : state->calls) {
                // Only the opening bracket makes the size 1, so a comma goes before each record
                // except the first. Two records a and b give [a,b].
                if (json.size() > 1) json += ',';
                // The record is already a complete JSON object, closed by Call::finish, and is
                // pasted in unescaped.
                json += call.json;
            }
            json += ']';
            return fakecopt::hand_out(*state, std::move(json));
        },
        static_cast<const char*>(nullptr));
}

// Refused and scripted calls count as well, since Call::finish records a call whatever its code.
// The name "callback" counts the callback runs of COPT_Solve.
int fakecopt_call_count(const char* entry_point) {
    if (entry_point == nullptr) return 0;
    LockedState state;
    int count = 0;
    for (const auto& call : state->calls) count += call.fn == entry_point ? 1 : 0;
    return count;
}

// The key may also have the form "COPT_GetIntAttr(Cols)", which Call::scripted builds for calls
// that take a name. Setting a key again replaces its earlier script, and times 0 removes it.
void fakecopt_fail(const char* entry_point, int code, int times) {
    if (entry_point == nullptr) return;
    guarded(
        [&] {
            LockedState state;
            if (times == 0)
                state->failures.erase(entry_point);
            else
                state->failures[entry_point] = {code, times};
            return true;
        },
        false);
}

void fakecopt_set_message(int code, const char* message) {
    guarded(
        [&] {
            LockedState state;
            if (message == nullptr)
                state->messages.erase(code);
            else
                state->messages[code] = message;
            return true;
        },
        false);
}

// COPT_GetRetcodeMsg returns this code instead of a message as long as it is not 0.
void fakecopt_fail_retcode_msg(int code) { LockedState()->retcode_msg_code = code; }

// Only COPT_CreateEnv and COPT_CreateProb ask for a mode. Mode 1 makes them report success with a
// null handle, and mode 2 makes them return code 99 beside a live handle.
void fakecopt_set_create_mode(const char* entry_point, int mode) {
    if (entry_point == nullptr) return;
    guarded([&] { LockedState()->create_modes[entry_point] = mode; return true; }, false);
}

// int_attr looks here first, so a value set for "Cols" hides the real column count, and does so
// for all problems at once.
void fakecopt_set_int_attr(const char* name, int value) {
    if (name == nullptr) return;
    guarded([&] { LockedState()->int_attrs[name] = value; return true; }, false);
}

void fakecopt_set_dbl_attr(const char* name, double value) {
    if (name == nullptr) return;
    guarded([&] { LockedState()->dbl_attrs[name] = value; return true; }, false);
}

void fakecopt_set_log_lines(const char* lines) {
    guarded(
        [&] {
            LockedState state;
            state->log_lines.clear();
            if (lines == nullptr) return true;
            std::string_view text(lines);
            for (std::size_t begin = 0; begin < text.size();) {
                // After the last newline find returns npos, which min cuts to the end of the text.
                const std::size_t end = std::min(text.find('\n', begin), text.size());
                state->log_lines.emplace_back(text.substr(begin, end - begin));
                // Steps over the newline. "a\n\nb" gives "a", "" and "b", while "a\n" gives just
                // "a", because begin then equals the size and the loop ends.
                begin = end + 1;
            }
            return true;
        },
        false);
}

void fakecopt_set_solve_seconds(double seconds) {
    guarded(
        [&] {
            LockedState state;
            // Written as a test for greater than zero so that NaN, like a negative number, becomes
            // 0.
            state->solve_seconds = seconds > 0.0 ? seconds : 0.0;
            return true;
        },
        false);
}

namespace {

// Scripted values in `target`; none (so the defaults) for a null array or n <= 0.
void script_values(std::vector<double> fakecopt::State::*target, const double* values, int n) {
    guarded(
        [&] {
            LockedState state;
            // The member pointer chooses which vector of the state is filled, so solution, duals,
            // reduced costs and pool share one set of rules for null and n.
            auto& scripted = (*state).*target;
            if (values == nullptr || n <= 0)
                scripted.clear();
            else
                scripted.assign(values, values + n);
            return true;
        },
        false);
}

}  // namespace

void fakecopt_set_solution(const double* values, int n) { script_values(&fakecopt::State::solution, values, n); }

void fakecopt_set_row_duals(const double* values, int n) { script_values(&fakecopt::State::row_duals, values, n); }

void fakecopt_set_reduced_costs(const double* values, int n) {
    script_values(&fakecopt::State::reduced_costs, values, n);
}

void fakecopt_set_iis(int side, const int* members, int n) {
    // The side is an index into the four lists that iis_members reads by IisSide; any other value
    // is ignored without a sign to the caller.
    if (side < 0 || side > 3) return;
    guarded(
        [&] {
            LockedState state;
            auto& scripted = state->iis_members[static_cast<std::size_t>(side)];
            if (members == nullptr || n <= 0)
                scripted.clear();
            else
                scripted.assign(members, members + n);
            return true;
        },
        false);
}

void fakecopt_set_callback_script(const int* contexts, int n, int own_thread) {
    guarded(
        [&] {
            LockedState state;
            // Cleared first, so a null array or n <= 0 leaves an empty script. Each element stands
            // for one callback run, in order.
            state->callback_script.clear();
            if (contexts != nullptr && n > 0) state->callback_script.assign(contexts, contexts + n);
            state->callback_on_own_thread = own_thread != 0;
            return true;
        },
        false);
}

void fakecopt_set_callback_info(const char* name, const double* values, int n) {
    if (name == nullptr) return;
    guarded(
        [&] {
            LockedState state;
            auto& scripted = state->callback_info[name];
            scripted.clear();
            if (values != nullptr && n > 0) scripted.assign(values, values + n);
            return true;
        },
        false);
}

// The length matters as much as the values: it is the "PoolSols" attribute and the limit for pool
// indices.
void fakecopt_set_pool(const double* objectives, int n) { script_values(&fakecopt::State::pool, objectives, n); }

// A handle given out in create mode 2 counts here too until it is deleted, although its creation
// returned an error code.
int fakecopt_live_envs(void) { return static_cast<int>(LockedState()->envs.size()); }

int fakecopt_live_probs(void) { return static_cast<int>(LockedState()->probs.size()); }

const char* fakecopt_lifecycle_json(void) {
    return guarded(
        [] {
            LockedState state;
            fakecopt::JsonWriter json;
            json.begin_array();
            for (const auto& event : state->lifecycle) json.string(event);
            json.end_array();
            return fakecopt::hand_out(*state, json.take());
        },
        static_cast<const char*>(nullptr));
}

const char* fakecopt_prob_json(int prob) {
    return guarded(
        [&] {
            LockedState state;
            // Numbering restarts at reset while older problems live on: the newest holder of a number wins.
            for (auto it = state->probs.rbegin(); it != state->probs.rend(); ++it)
                if ((*it)->number == prob) return fakecopt::hand_out(*state, fakecopt::prob_json(**it));
            // An unknown number gives the JSON text "null"; a null pointer is kept for a failure
            // inside the double.
            return fakecopt::hand_out(*state, "null");
        },
        static_cast<const char*>(nullptr));
}
