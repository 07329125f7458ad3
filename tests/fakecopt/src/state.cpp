/*
 * Holds the single State of the process and the lookups on it. A LockedState takes the mutex and
 * then reaches the State, which is created on first use and starts with the values reset() sets.
 * The lookups take no lock themselves, so they rely on the caller's LockedState. The mutex is not
 * recursive: a thread that holds one LockedState must not create a second.
 */
#include "state.hpp"

#include <algorithm>

namespace fakecopt {
namespace {

std::mutex& state_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: a caller that deletes its handles while the process exits
// must still find the state in place.
State& the_state() {
    static State* const state = new State();
    return *state;
}

}  // namespace

LockedState::LockedState() : guard_(state_mutex()), state_(the_state()) {}

// Leaves envs and probs alone, so handles that are still live stay live, although the numbering
// restarts at 1.
void State::reset() {
    calls.clear();
    lifecycle.clear();
    failures.clear();
    messages.clear();
    retcode_msg_code = 0;
    create_modes.clear();
    int_attrs = {{"Status", 1}, {"HasSol", 1}, {"IsMIP", 0}};
    dbl_attrs = {{"ObjVal", 0.0}};
    solution.clear();
    log_lines.clear();
    solve_seconds = 0.0;
    row_duals.clear();
    reduced_costs.clear();
    for (auto& members : iis_members) members.clear();
    callback_script.clear();
    callback_on_own_thread = false;
    callback_info.clear();
    next_callback = 1;
    pool.clear();
    next_env = 1;
    next_prob = 1;
    text.clear();
}

std::optional<int> State::scripted_failure(const std::string& fn) {
    const auto found = failures.find(fn);
    if (found == failures.end()) return std::nullopt;
    // Copied first, because the erase below invalidates found. With times at 2, two calls get the
    // code and the third finds no entry.
    const int code = found->second.code;
    if (found->second.times > 0 && --found->second.times == 0) failures.erase(found);
    return code;
}

int State::create_mode(const std::string& fn) const {
    const auto found = create_modes.find(fn);
    return found == create_modes.end() ? 0 : found->second;
}

bool State::is_live(const copt_env* env) const {
    // Compares addresses without dereferencing env, so a pointer to a deleted environment can be
    // asked about.
    return env != nullptr && std::find(envs.begin(), envs.end(), env) != envs.end();
}

bool State::is_live(const copt_prob* prob) const {
    return prob != nullptr && std::find(probs.begin(), probs.end(), prob) != probs.end();
}

double State::solution_value(std::size_t i) const {
    // With solution {7.0}, column 0 reports 7.0 and column 3 falls back to 1.5.
    return i < solution.size() ? solution[i] : 0.5 * static_cast<double>(i);
}

double State::row_dual_value(std::size_t i) const { return i < row_duals.size() ? row_duals[i] : 0.0; }

double State::reduced_cost_value(std::size_t i) const { return i < reduced_costs.size() ? reduced_costs[i] : 0.0; }

bool State::iis_has_member() const {
    return std::any_of(iis_members.begin(), iis_members.end(), [](const std::vector<int>& members) {
        return std::any_of(members.begin(), members.end(), [](int flag) { return flag != 0; });
    });
}

}  // namespace fakecopt
