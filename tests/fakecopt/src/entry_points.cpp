// The nineteen COPT entry points of the double. Each one records its call with
// the arguments it was given and the code it returns, answers a scripted
// failure without touching any state, and refuses bad input with a code
// instead of crashing.
//
// Variants leave entry points out (FAKECOPT_WITHOUT_<name>), export one that
// dlsym resolves to a null address (FAKECOPT_NULL_<name>), or add the optional
// entry points (FAKECOPT_WITH_OPTIONAL); see CMakeLists.txt.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include "json.hpp"
#include "json_writer.hpp"
#include "state.hpp"

#pragma GCC visibility push(default)
extern "C" {
// Declares each entry point from its function type before any body. The definitions below take C
// linkage and default visibility from these declarations, and one whose parameters differ would
// not match its declared type.
#define FAKECOPT_DECLARE(name, parameters) name##_fn name;
NAX_COPT_ENTRY_POINTS(FAKECOPT_DECLARE)
#ifdef FAKECOPT_WITH_OPTIONAL
NAX_COPT_OPTIONAL_ENTRY_POINTS(FAKECOPT_DECLARE)
#endif
#undef FAKECOPT_DECLARE
}
#pragma GCC visibility pop

namespace fakecopt {
namespace {

// Codes of the double's own refusals; scripted codes are whatever a test chose.
constexpr int kInvalidHandle = 1;            // null, deleted or unknown environment or problem
constexpr int kInvalidArgument = 2;          // null array for n > 0, negative count, index out of
                                             // range, unknown type or sense, unusable buffer
constexpr int kUnknownAttribute = 3;         // attribute name neither a default nor set by a test
constexpr int kInternalFailure = 4;          // the double itself ran out of memory
// Used only by the optional entry points, so a build without FAKECOPT_WITH_OPTIONAL would warn
// about it but for the attribute. The same holds for the other constants marked this way.
[[maybe_unused]] constexpr int kCannotWrite = 5;  // a model file that cannot be opened for writing
[[maybe_unused]] constexpr int kCannotRead = 6;   // a model file that cannot be opened for reading (errno set)
constexpr int kCreateFailedWithHandle = 99;  // create mode 2

// The default, minimum and maximum of every parameter the double knows (see COPT_GetIntParam).
[[maybe_unused]] constexpr int kIntParamDefault = 7;
[[maybe_unused]] constexpr int kIntParamMin = -8;
[[maybe_unused]] constexpr int kIntParamMax = 9;
[[maybe_unused]] constexpr double kDblParamDefault = 0.25;
[[maybe_unused]] constexpr double kDblParamMin = -0.5;
[[maybe_unused]] constexpr double kDblParamMax = 2.5;

constexpr const char* kBanner = "fakecopt: recording test double of the COPT entry points";

using Entries = std::vector<std::pair<int, double>>;

// One entry-point call: holds the state's lock, collects the record's fields
// and appends the record when the call finishes.
class Call {
public:
    // The record is opened as soon as the call starts, so "fn" is its first key and the fields
    // follow in the order the entry point logs them.
    explicit Call(const char* fn) : fn_(fn) { json_.begin_object().key("fn").string(fn); }

    State& state() { return *state_; }
    // Writes the key only. The caller must write exactly one value to the returned writer, or the
    // record is not valid JSON.
    JsonWriter& field(std::string_view key) { return json_.key(key); }

    template <class Handle>
    void handle(std::string_view key, const Handle* handle) {
        // The number is read only after is_live has accepted the pointer, so a null, deleted or
        // foreign handle is logged as null and not dereferenced.
        if (state_->is_live(handle))
            field(key).integer(handle->number);
        else
            field(key).null();
    }

    // Empty when nothing is scripted. Entry points ask after logging their arguments and before
    // checking them, so a scripted code comes back even for a null problem.
    std::optional<int> scripted() { return state_->scripted_failure(fn_); }
    // A script for "fn(name)" comes before one for the whole entry point.
    std::optional<int> scripted(const char* name) {
        if (name != nullptr) {
            // For COPT_GetIntAttr and the name "Cols" the key is "COPT_GetIntAttr(Cols)", the same
            // text a test passes to fakecopt_fail.
            if (const auto code = state_->scripted_failure(fn_ + "(" + name + ")")) return code;
        }
        return scripted();
    }

    // Must be the last use of the call and happen once, since it closes the JSON object and takes
    // the text out of the writer. It returns the code so that a body can end with it. A body that
    // throws before this point leaves no record.
    int finish(int rc) {
        json_.key("rc").integer(rc).end_object();
        state_->calls.push_back({fn_, json_.take()});
        return rc;
    }

private:
    // Declared first, so the lock is taken before the record is begun and released after the other
    // members are gone. The lock therefore covers the whole body, including its checks and
    // changes.
    LockedState state_;
    std::string fn_;
    JsonWriter json_;
};

// Runs an entry point's body; an allocation failure inside becomes a code
// instead of an exception leaving the library.
template <class Body>
int guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        // The Call inside the body has been destroyed by now, so the lock is free again and the
        // failed call has no record.
        return kInternalFailure;
    }
}

// The size must be at least 1, which callers check, because one byte goes to the terminator. With
// size 5 the text "fakecopt" becomes "fake".
void copy_text(std::string_view text, char* buffer, int size) {
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, length);
    buffer[length] = '\0';
}

// Turns a negative count into 0 for logging, so that no array element is read for it. The count
// itself is logged as given and refused later.
long long count_or_zero(int n) { return n > 0 ? n : 0; }

// The number of matrix entries that begin/count imply, or nullopt without them.
std::optional<long long> entry_count(int n, const int* begin, const int* count) {
    if (begin == nullptr || count == nullptr) return std::nullopt;
    long long total = 0;
    // Counts {2, 0, 3} give 5. A negative count adds nothing here, which keeps the logged length
    // sensible; read_block refuses it afterwards. The sum is a long long, so many large counts do
    // not overflow.
    for (long long i = 0; i < count_or_zero(n); ++i) total += count[i] > 0 ? count[i] : 0;
    return total;
}

// The entries of n compressed vectors (major i holds minor[begin[i] + k] with
// value[begin[i] + k] for k < count[i]), or nullopt when the block is malformed.
// All four arrays null means n empty vectors.
std::optional<std::vector<Entries>> read_block(int n, const int* begin, const int* count, const int* minor,
                                               const double* value, int minor_limit) {
    // Needs n >= 0, since a negative n would turn into a huge size. COPT_AddCols and COPT_AddRows
    // refuse negative counts before they call this.
    std::vector<Entries> vectors(n);
    if (begin == nullptr && count == nullptr && minor == nullptr && value == nullptr) return vectors;
    const std::optional<long long> total = entry_count(n, begin, count);
    if (!total) return std::nullopt;
    // Index and value arrays may be missing as long as all counts are 0, because then nothing is
    // read from them.
    if (*total > 0 && (minor == nullptr || value == nullptr)) return std::nullopt;
    for (int i = 0; i < n; ++i) {
        // Every vector must end within the first total entries, the same stretch that was logged.
        // With counts {2, 1} the total is 3: begins {0, 2} pass, while {0, 3} are refused because
        // 3 + 1 exceeds 3. The sum is done in long long so that it cannot overflow an int.
        if (begin[i] < 0 || count[i] < 0 || static_cast<long long>(begin[i]) + count[i] > *total) return std::nullopt;
        for (int k = begin[i]; k < begin[i] + count[i]; ++k) {
            if (minor[k] < 0 || minor[k] >= minor_limit) return std::nullopt;
            // An index that occurs twice in one vector is kept as two entries. COPT_GetElem later
            // adds them up.
            vectors[i].emplace_back(minor[k], value[k]);
        }
    }
    return vectors;
}

// Without a names array there is no name. With one, names[i] must not be null, as a std::string
// cannot be built from null; callers make sure of it with all_non_null.
std::optional<std::string> name_at(const char* const* names, int i) {
    if (names == nullptr) return std::nullopt;
    return std::string(names[i]);
}

// Callers test for a negative n first, because names + n would otherwise lie before the array.
bool all_non_null(const char* const* names, int n) {
    return names == nullptr || std::all_of(names, names + n, [](const char* name) { return name != nullptr; });
}

// Row bounds from a sense and its bound, or nullopt for an unknown sense or a
// range without its upper end.
std::optional<std::pair<double, double>> sensed_bounds(char sense, double bound, const double* upper, int i) {
    switch (sense) {
        case 'L':
            return std::pair{-NAX_COPT_INFINITY, bound};
        case 'G':
            return std::pair{bound, NAX_COPT_INFINITY};
        case 'E':
            return std::pair{bound, bound};
        case 'N':
            return std::pair{-NAX_COPT_INFINITY, NAX_COPT_INFINITY};
        case 'R':
            // Only a range looks at the upper array, so it may be null for the other senses. Bound
            // 2 with upper 5 gives a row from 2 to 5.
            if (upper == nullptr) return std::nullopt;
            return std::pair{bound, upper[i]};
        default:
            return std::nullopt;
    }
}

// Attribute lookup shared by the int and double readers: a test's value, else
// the problem's own count for "Cols" and "Rows" (int only), else unknown.
// "HasQObj" follows the problem's quadratic terms, "HasIIS" the scripted IIS once computed.
std::optional<int> int_attr(const State& state, const copt_prob& prob, const std::string& name) {
    // A test's value comes before anything derived from the problem, so a test can report counts
    // that differ from what was added.
    if (const auto found = state.int_attrs.find(name); found != state.int_attrs.end()) return found->second;
    if (name == "Cols") return static_cast<int>(prob.cols.size());
    if (name == "Rows") return static_cast<int>(prob.rows.size());
    if (name == "Elems") {
        std::size_t entries = 0;
        // Counts stored entries, so a column that appears twice in a row counts twice.
        for (const auto& row : prob.rows) entries += row.entries.size();
        return static_cast<int>(entries);
    }
    if (name == "ObjSense") return prob.obj_sense;
    if (name == "HasQObj") return prob.quad_terms.empty() ? 0 : 1;
    // Stays 0 until COPT_ComputeIIS has succeeded for this problem, even when a test has already
    // scripted members.
    if (name == "HasIIS") return prob.iis_computed && state.iis_has_member() ? 1 : 0;
    if (name == "PoolSols") return static_cast<int>(state.pool.size());
    // get_attr turns the empty result into kUnknownAttribute.
    return std::nullopt;
}

// "ObjConst" is the one double attribute taken from the problem. Any other must be set with
// fakecopt_set_dbl_attr before a read succeeds.
std::optional<double> dbl_attr(const State& state, const copt_prob& prob, const std::string& name) {
    if (const auto found = state.dbl_attrs.find(name); found != state.dbl_attrs.end()) return found->second;
    if (name == "ObjConst") return prob.obj_const;
    return std::nullopt;
}

// An int parameter or attribute is logged as a JSON integer, a double one as a number.
JsonWriter& write_value(JsonWriter& json, int value) { return json.integer(value); }
JsonWriter& write_value(JsonWriter& json, double value) { return json.number(value); }

// The common path of the attribute and parameter readers. The lookup gets the state, the problem
// and the name, and returns an empty optional for a name it does not know. All of them log
// "initial" and "value", so tests can read their records alike.
template <class Value, class Lookup>
int get_attr(const char* fn, copt_prob* prob, const char* name, Value* value, Lookup lookup) {
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("name").c_string(name);
        if (value == nullptr)
            call.field("initial").null();
        else
            write_value(call.field("initial"), *value);
        // Every refusal logs a null value, so the key is present in failed records too. The
        // caller's variable keeps what it held, since it is written only after a successful
        // lookup.
        const auto refuse = [&](int rc) {
            call.field("value").null();
            return call.finish(rc);
        };
        // The name may still be null here; scripted then looks only for a script of the whole
        // entry point.
        if (const auto code = call.scripted(name)) return refuse(*code);
        if (!call.state().is_live(prob)) return refuse(kInvalidHandle);
        if (name == nullptr || value == nullptr) return refuse(kInvalidArgument);
        // The null check above has to come first, because the lookup takes the name as a
        // std::string.
        const std::optional<Value> found = lookup(call.state(), *prob, name);
        if (!found) return refuse(kUnknownAttribute);
        *value = *found;
        write_value(call.field("value"), *found);
        return call.finish(0);
    });
}

// The common path of the two parameter setters. The store argument returns the map of the problem
// to write to, which keeps int and double parameters apart.
template <class Value, class Store>
int set_param(const char* fn, copt_prob* prob, const char* name, Value value, Store store) {
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("name").c_string(name);
        write_value(call.field("value"), value);
        if (const auto code = call.scripted(name)) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (name == nullptr) return call.finish(kInvalidArgument);
        // Any name is accepted and a repeated one is overwritten. Being in this map is what makes
        // a parameter known to the parameter readers.
        store(*prob)[name] = value;
        return call.finish(0);
    });
}

// The calls that take only a problem and change nothing in the double.
[[maybe_unused]] int problem_only(const char* fn, copt_prob* prob) {
    // Its caller is COPT_Update, which the FAKECOPT_NULL_COPT_Update variant replaces with an
    // ifunc; the attribute on the function keeps that build free of a warning.
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        if (const auto code = call.scripted()) return call.finish(*code);
        return call.finish(call.state().is_live(prob) ? 0 : kInvalidHandle);
    });
}

// The array needs room for one value per column. It may be null only for a problem without
// columns, where the loop does not run; both callers check this.
void write_solution(const State& state, const copt_prob& prob, double* values) {
    for (std::size_t i = 0; i < prob.cols.size(); ++i) values[i] = state.solution_value(i);
}

}  // namespace
}  // namespace fakecopt

using namespace fakecopt;

#ifndef FAKECOPT_WITHOUT_COPT_GetBanner
int COPT_GetBanner(char* buffer, int buffer_size) {
    return guarded([&] {
        Call call("COPT_GetBanner");
        if (const auto code = call.scripted()) return call.finish(*code);
        // A size of 0 is refused because even an empty text needs its terminator.
        if (buffer == nullptr || buffer_size <= 0) return call.finish(kInvalidArgument);
        copy_text(kBanner, buffer, buffer_size);
        return call.finish(0);
    });
}
#endif

int COPT_GetRetcodeMsg(int code, char* buffer, int buffer_size) {
    return guarded([&] {
        Call call("COPT_GetRetcodeMsg");
        call.field("code").integer(code);
        call.field("size").integer(buffer_size);
        if (const auto scripted = call.scripted()) return call.finish(*scripted);
        // A second way to make this function fail, set by fakecopt_fail_retcode_msg. It is looked
        // at after the general script, so that one wins when both are set.
        if (call.state().retcode_msg_code != 0) return call.finish(call.state().retcode_msg_code);
        if (buffer == nullptr || buffer_size <= 0) return call.finish(kInvalidArgument);
        const auto& messages = call.state().messages;
        const auto found = messages.find(code);
        // A code without a message still succeeds and gives an empty string.
        copy_text(found == messages.end() ? std::string_view() : std::string_view(found->second), buffer, buffer_size);
        return call.finish(0);
    });
}

int COPT_CreateEnv(copt_env** env) {
    return guarded([&] {
        Call call("COPT_CreateEnv");
        State& state = call.state();
        // The handle is logged at the end and not with the arguments, so the record shows what the
        // caller's variable holds when the call returns: the new number on success, null in mode
        // 1.
        const auto written = [&](int rc) {
            call.handle("env", env == nullptr ? nullptr : *env);
            return call.finish(rc);
        };
        if (const auto code = call.scripted()) return written(*code);
        if (env == nullptr) return written(kInvalidArgument);
        const int mode = state.create_mode("COPT_CreateEnv");
        // Success without a handle, for testing callers that look only at the code. No number is
        // used up and no lifecycle event is added.
        if (mode == 1) {
            *env = nullptr;
            return written(0);
        }
        // Room is made before the environment is allocated, so that storing its pointer below
        // needs no memory and cannot fail and lose it.
        state.envs.reserve(state.envs.size() + 1);
        state.lifecycle.reserve(state.lifecycle.size() + 1);
        // The state's list holds the pointer from here until COPT_DeleteEnv erases and deletes it.
        auto* created = new copt_env{state.next_env};
        state.envs.push_back(created);
        state.lifecycle.push_back("create_env " + std::to_string(created->number));
        ++state.next_env;
        *env = created;
        // In mode 2 the environment is real and live although the code is 99. A caller that drops
        // the handle on error leaves it in fakecopt_live_envs.
        return written(mode == 2 ? kCreateFailedWithHandle : 0);
    });
}

int COPT_DeleteEnv(copt_env** env) {
    return guarded([&] {
        Call call("COPT_DeleteEnv");
        State& state = call.state();
        // Logged before the deletion, as the number cannot be read afterwards.
        call.handle("env", env == nullptr ? nullptr : *env);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (env == nullptr) return call.finish(kInvalidArgument);
        // A second delete through the same variable ends here, because the first one set that
        // variable to null.
        if (!state.is_live(*env)) return call.finish(kInvalidHandle);
        state.lifecycle.push_back("delete_env " + std::to_string((*env)->number));
        // The pointer leaves the list before the object is freed, so the list holds no dead
        // environment. Problems created from it are not touched and stay in their own list.
        std::erase(state.envs, *env);
        delete *env;
        *env = nullptr;
        return call.finish(0);
    });
}

int COPT_CreateProb(copt_env* env, copt_prob** prob) {
    return guarded([&] {
        Call call("COPT_CreateProb");
        State& state = call.state();
        call.handle("env", env);
        const auto written = [&](int rc) {
            call.handle("prob", prob == nullptr ? nullptr : *prob);
            return call.finish(rc);
        };
        if (const auto code = call.scripted()) return written(*code);
        // The environment is checked before the output pointer, so a call with both wrong returns
        // kInvalidHandle.
        if (!state.is_live(env)) return written(kInvalidHandle);
        if (prob == nullptr) return written(kInvalidArgument);
        const int mode = state.create_mode("COPT_CreateProb");
        if (mode == 1) {
            *prob = nullptr;
            return written(0);
        }
        // As in COPT_CreateEnv, the room comes first so that the new pointer is stored without
        // allocating.
        state.probs.reserve(state.probs.size() + 1);
        state.lifecycle.reserve(state.lifecycle.size() + 1);
        // The problem keeps the number of its environment and not a pointer, so it does not depend
        // on the environment staying alive.
        auto* created = new copt_prob(state.next_prob, env->number);
        state.probs.push_back(created);
        // Gives events such as "create_prob 2 env 1", from which a test can match problems to
        // environments.
        state.lifecycle.push_back("create_prob " + std::to_string(created->number) + " env " +
                                  std::to_string(env->number));
        ++state.next_prob;
        *prob = created;
        return written(mode == 2 ? kCreateFailedWithHandle : 0);
    });
}

int COPT_DeleteProb(copt_prob** prob) {
    return guarded([&] {
        Call call("COPT_DeleteProb");
        State& state = call.state();
        call.handle("prob", prob == nullptr ? nullptr : *prob);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (prob == nullptr) return call.finish(kInvalidArgument);
        if (!state.is_live(*prob)) return call.finish(kInvalidHandle);
        // The event text reads the problem's number, so it has to be built before the problem is
        // freed.
        state.lifecycle.push_back("delete_prob " + std::to_string((*prob)->number));
        std::erase(state.probs, *prob);
        delete *prob;
        *prob = nullptr;
        return call.finish(0);
    });
}

#ifdef FAKECOPT_NULL_COPT_Update
// Exported, yet resolved to a null address: the ifunc resolver picks nothing,
// so dlsym returns null without reporting an error.
extern "C" {
static COPT_Update_fn* resolve_no_update() { return nullptr; }
}
// The attribute names the resolver by its symbol, which is why the resolver stands in an extern
// "C" block and keeps an unmangled name.
int COPT_Update(copt_prob*) __attribute__((ifunc("resolve_no_update")));
#else
int COPT_Update(copt_prob* prob) { return problem_only("COPT_Update", prob); }
#endif

int COPT_AddCols(copt_prob* prob, int num_cols, const double* objective, const int* col_begin, const int* col_count,
                 const int* row_index, const double* element, const char* types, const double* lower,
                 const double* upper, const char* const* names) {
    return guarded([&] {
        Call call("COPT_AddCols");
        State& state = call.state();
        const long long n = count_or_zero(num_cols);
        // The length of the index and value arrays follows only from the counts. Without begin or
        // count it is unknown, so both arrays are logged as null with length 0 and not read.
        const std::optional<long long> entries = entry_count(num_cols, col_begin, col_count);
        call.handle("prob", prob);
        call.field("n").integer(num_cols);
        call.field("obj").doubles(objective, n);
        call.field("beg").ints(col_begin, n);
        call.field("cnt").ints(col_count, n);
        call.field("idx").ints(entries ? row_index : nullptr, entries.value_or(0));
        call.field("val").doubles(entries ? element : nullptr, entries.value_or(0));
        call.field("types").chars(types, n);
        call.field("lb").doubles(lower, n);
        call.field("ub").doubles(upper, n);
        call.field("names").c_strings(names, n);
        // All arguments are in the record by now, so a scripted or refused call still shows what
        // the caller passed.
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!state.is_live(prob)) return call.finish(kInvalidHandle);
        // The order matters: all_non_null may only run once the count is known not to be negative.
        if (num_cols < 0 || !all_non_null(names, num_cols)) return call.finish(kInvalidArgument);
        if (types != nullptr && !std::all_of(types, types + n, [](char t) { return t == 'C' || t == 'B' || t == 'I'; }))
            return call.finish(kInvalidArgument);
        // The indices of a column block are rows, so the limit is the number of rows already
        // present. The block is checked in full before the problem is changed, so a refused call
        // adds no column.
        const auto block = read_block(num_cols, col_begin, col_count, row_index, element,
                                      static_cast<int>(prob->rows.size()));
        if (!block) return call.finish(kInvalidArgument);

        // The new columns are numbered from the old count: with 3 columns present, the second new
        // one becomes column 4.
        const int first = static_cast<int>(prob->cols.size());
        prob->cols.reserve(prob->cols.size() + n);
        for (int i = 0; i < num_cols; ++i) {
            // Missing arrays mean a continuous column with bounds from 0 to infinity and objective
            // 0.
            prob->cols.push_back({name_at(names, i), types == nullptr ? 'C' : types[i],
                                  lower == nullptr ? 0.0 : lower[i], upper == nullptr ? NAX_COPT_INFINITY : upper[i],
                                  objective == nullptr ? 0.0 : objective[i]});
            // The problem stores its matrix by rows, so the column block is turned round here. An
            // entry (row 0, 2.5) of new column 4 is appended to row 0 as (4, 2.5).
            for (const auto& [row, value] : (*block)[i]) prob->rows[row].entries.emplace_back(first + i, value);
        }
        return call.finish(0);
    });
}

int COPT_AddRows(copt_prob* prob, int num_rows, const int* row_begin, const int* row_count, const int* col_index,
                 const double* element, const char* senses, const double* bound, const double* upper,
                 const char* const* names) {
    return guarded([&] {
        Call call("COPT_AddRows");
        State& state = call.state();
        const long long n = count_or_zero(num_rows);
        const std::optional<long long> entries = entry_count(num_rows, row_begin, row_count);
        call.handle("prob", prob);
        call.field("n").integer(num_rows);
        call.field("beg").ints(row_begin, n);
        call.field("cnt").ints(row_count, n);
        call.field("idx").ints(entries ? col_index : nullptr, entries.value_or(0));
        call.field("val").doubles(entries ? element : nullptr, entries.value_or(0));
        call.field("senses").chars(senses, n);
        call.field("lb").doubles(bound, n);
        call.field("ub").doubles(upper, n);
        call.field("names").c_strings(names, n);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!state.is_live(prob)) return call.finish(kInvalidHandle);
        if (num_rows < 0 || !all_non_null(names, num_rows)) return call.finish(kInvalidArgument);
        // A row needs its bound and some way to read it: either a sense, or an upper bound that
        // makes the pair a range.
        if (num_rows > 0 && (bound == nullptr || (senses == nullptr && upper == nullptr)))
            return call.finish(kInvalidArgument);
        // Bounds are worked out into a separate vector, so an unknown sense in a later row is
        // found before any row has been added.
        std::vector<std::pair<double, double>> bounds;
        bounds.reserve(n);
        for (int i = 0; i < num_rows; ++i) {
            if (senses == nullptr) {
                // Without senses the two arrays are taken directly as lower and upper bound.
                bounds.emplace_back(bound[i], upper[i]);
                continue;
            }
            const auto sensed = sensed_bounds(senses[i], bound[i], upper, i);
            if (!sensed) return call.finish(kInvalidArgument);
            bounds.push_back(*sensed);
        }
        // Here the indices are columns, which must exist already. The block is not const because
        // its entry vectors are moved into the new rows.
        auto block = read_block(num_rows, row_begin, row_count, col_index, element, static_cast<int>(prob->cols.size()));
        if (!block) return call.finish(kInvalidArgument);

        prob->rows.reserve(prob->rows.size() + n);
        for (int i = 0; i < num_rows; ++i)
            prob->rows.push_back({name_at(names, i), bounds[i].first, bounds[i].second, std::move((*block)[i])});
        return call.finish(0);
    });
}

int COPT_SetColObj(copt_prob* prob, int num, const int* cols, const double* values) {
    return guarded([&] {
        Call call("COPT_SetColObj");
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(cols, n);
        call.field("val").doubles(values, n);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (num < 0 || (num > 0 && (cols == nullptr || values == nullptr))) return call.finish(kInvalidArgument);
        const int limit = static_cast<int>(prob->cols.size());
        // All indices are checked before the first value is written, so a bad one leaves every
        // objective as it was. With num 0 the arrays may be null and the range is empty.
        if (!std::all_of(cols, cols + n, [&](int col) { return col >= 0 && col < limit; }))
            return call.finish(kInvalidArgument);
        // If a column is listed twice, the later value stays.
        for (int i = 0; i < num; ++i) prob->cols[cols[i]].obj = values[i];
        return call.finish(0);
    });
}

int COPT_SetObjConst(copt_prob* prob, double constant) {
    return guarded([&] {
        Call call("COPT_SetObjConst");
        call.handle("prob", prob);
        call.field("value").number(constant);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        prob->obj_const = constant;
        return call.finish(0);
    });
}

#ifndef FAKECOPT_WITHOUT_COPT_SetObjSense
int COPT_SetObjSense(copt_prob* prob, int sense) {
    return guarded([&] {
        Call call("COPT_SetObjSense");
        call.handle("prob", prob);
        call.field("sense").integer(sense);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // Other values are refused and the earlier sense is kept.
        if (sense != 1 && sense != -1) return call.finish(kInvalidArgument);
        prob->obj_sense = sense;
        return call.finish(0);
    });
}
#endif

int COPT_SetIntParam(copt_prob* prob, const char* name, int value) {
    // The trailing auto& matters: it returns the problem's own map, whereas a plain auto would
    // return a copy and the value would be lost.
    return set_param("COPT_SetIntParam", prob, name, value, [](copt_prob& p) -> auto& { return p.int_params; });
}

int COPT_SetDblParam(copt_prob* prob, const char* name, double value) {
    return set_param("COPT_SetDblParam", prob, name, value, [](copt_prob& p) -> auto& { return p.dbl_params; });
}

int COPT_GetIntAttr(copt_prob* prob, const char* name, int* value) {
    // Int and double attributes are looked up separately, so "ObjConst" is unknown here and "Cols"
    // is unknown to COPT_GetDblAttr, unless a test sets them.
    return get_attr("COPT_GetIntAttr", prob, name, value, int_attr);
}

int COPT_GetDblAttr(copt_prob* prob, const char* name, double* value) {
    return get_attr("COPT_GetDblAttr", prob, name, value, dbl_attr);
}

namespace fakecopt {
namespace {

// The scripted calls of the problem's callback, each recorded once it returns.
struct ScriptedCallbacks {
    // Stays null when the problem has no callback. COPT_Solve then adds no contexts, so run makes
    // no call through it.
    COPT_CallbackFn* callback = nullptr;
    void* userdata = nullptr;
    std::vector<int> contexts;  // only those the callback was set for
    // True makes COPT_Solve call run on a new thread, for testing callers whose callback arrives
    // on a thread they did not start.
    bool own_thread = false;

    void run(copt_prob* prob) const {
        for (const int context : contexts) {
            // The address of this local is the cbdata the callback receives. It is valid for this
            // one run only, and each scripted context gets a fresh one with its own number.
            CallbackData data{0, context, prob};
            {
                // The inner block limits the lock to the two writes. It must be free before the
                // callback runs, as the callback may call entry points that take it.
                LockedState state;
                data.number = state->next_callback++;
                state->active_callback = &data;
            }
            // The returned code is only recorded; the remaining contexts run whatever it is.
            const int rc = callback(prob, &data, context, userdata);
            guarded([&] {
                Call call("callback");
                // Cleared before data goes out of scope, so that a cbdata kept by the callback is
                // refused later instead of matching a dead object.
                call.state().active_callback = nullptr;
                call.handle("prob", prob);
                call.field("cbdata").integer(data.number);
                call.field("context").integer(context);
                return call.finish(rc);
            });
        }
    }
};

}  // namespace
}  // namespace fakecopt

// Beside its record, the solve hands the scripted log lines to the problem's
// log callback, calls the solve's callback in the scripted contexts and runs
// its scripted time, all after the lock is released.
int COPT_Solve(copt_prob* prob) {
    COPT_LogCallback* log_callback = nullptr;
    void* log_userdata = nullptr;
    std::vector<std::string> lines;
    ScriptedCallbacks callbacks;
    double seconds = 0.0;
    // The first phase copies all the later phases need while the lock is held. From then on the
    // solve works on its own copies, so a callback that changes the script or replaces itself
    // affects the next solve and not this one.
    const int rc = guarded([&] {
        Call call("COPT_Solve");
        call.handle("prob", prob);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        log_callback = prob->log_callback;
        log_userdata = prob->log_userdata;
        // Copied only when there is a callback to receive them.
        if (log_callback != nullptr) lines = call.state().log_lines;
        if (prob->callback != nullptr) {
            callbacks.callback = prob->callback;
            callbacks.userdata = prob->callback_userdata;
            // A scripted context is kept when it shares a bit with the mask given to
            // COPT_SetCallback. With contexts MIPSOL and MIPNODE scripted and a mask of MIPSOL,
            // only the first is run.
            for (const int context : call.state().callback_script)
                if ((context & prob->callback_contexts) != 0) callbacks.contexts.push_back(context);
            callbacks.own_thread = call.state().callback_on_own_thread;
        }
        seconds = call.state().solve_seconds;
        // The record of the solve is appended here, before any callback runs, so in the call list
        // it comes ahead of its "callback" records.
        return call.finish(0);
    });
    // A scripted failure or a refused problem ends the solve at once, without log lines, callbacks
    // or waiting time.
    if (rc != 0) return rc;
    for (std::string& line : lines) log_callback(line.data(), log_userdata);
    // The thread is joined straight away, so the callbacks are over before the waiting time
    // starts, just as when they run on the calling thread.
    if (callbacks.own_thread)
        std::thread([&] { callbacks.run(prob); }).join();
    else
        callbacks.run(prob);
    // The clock starts after the log lines and callbacks, so their time comes on top of the
    // scripted seconds. With 0 seconds the deadline has passed at once and the loop is skipped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            // The lock is held for the check only and is free during the sleep; otherwise
            // COPT_Interrupt from another thread could not get in.
            LockedState state;
            // Liveness is tested first because a problem deleted in the meantime must not be read.
            // An interrupt requested before the solve or in one of its callbacks also ends the
            // wait here.
            if (!state->is_live(prob) || prob->interrupt_requested) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LockedState state;
    // Reset at the end and not at the start, so that a request made just before the solve still
    // counts. The solve returns 0 whether it was interrupted or not.
    if (state->is_live(prob)) prob->interrupt_requested = false;  // spent by this solve
    return 0;
}

#ifndef FAKECOPT_WITHOUT_COPT_GetSolution
int COPT_GetSolution(copt_prob* prob, double* values) {
    return guarded([&] {
        Call call("COPT_GetSolution");
        call.handle("prob", prob);
        call.field("values_null").boolean(values == nullptr);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // Null is accepted only when there are no columns, because nothing is written then.
        if (values == nullptr && !prob->cols.empty()) return call.finish(kInvalidArgument);
        write_solution(call.state(), *prob, values);
        return call.finish(0);
    });
}
#endif

// The further outputs, when asked for: each row's activity at the reported
// column values, and the scripted row duals and reduced costs.
int COPT_GetLpSolution(copt_prob* prob, double* values, double* slack, double* row_dual, double* reduced_cost) {
    return guarded([&] {
        Call call("COPT_GetLpSolution");
        call.handle("prob", prob);
        call.field("values_null").boolean(values == nullptr);
        call.field("slack_null").boolean(slack == nullptr);
        call.field("dual_null").boolean(row_dual == nullptr);
        call.field("redcost_null").boolean(reduced_cost == nullptr);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (values == nullptr && !prob->cols.empty()) return call.finish(kInvalidArgument);
        write_solution(call.state(), *prob, values);
        const State& state = call.state();
        // The null test sits in the loop condition, so an output that was not asked for is
        // skipped. The duals and reduced costs below do the same.
        for (std::size_t i = 0; slack != nullptr && i < prob->rows.size(); ++i) {
            // For entries (0, 2) and (1, 3) with column values 4 and 5 the activity is 2 * 4 + 3 *
            // 5 = 23. A column entered twice contributes twice.
            double activity = 0.0;
            for (const auto& [col, value] : prob->rows[i].entries)
                activity += value * state.solution_value(static_cast<std::size_t>(col));
            slack[i] = activity;
        }
        for (std::size_t i = 0; row_dual != nullptr && i < prob->rows.size(); ++i)
            row_dual[i] = state.row_dual_value(i);
        for (std::size_t j = 0; reduced_cost != nullptr && j < prob->cols.size(); ++j)
            reduced_cost[j] = state.reduced_cost_value(j);
        return call.finish(0);
    });
}

#ifdef FAKECOPT_WITH_OPTIONAL
int COPT_Interrupt(copt_prob* prob) {
    return guarded([&] {
        Call call("COPT_Interrupt");
        call.handle("prob", prob);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // Only sets a flag, which a waiting solve looks at about once a millisecond. It stays set
        // until a successful solve of this problem ends.
        prob->interrupt_requested = true;
        return call.finish(0);
    });
}

int COPT_SetLogCallback(copt_prob* prob, COPT_LogCallback* logcb, void* userdata) {
    return guarded([&] {
        Call call("COPT_SetLogCallback");
        call.handle("prob", prob);
        call.field("logcb_null").boolean(logcb == nullptr);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // A null callback turns logging off. A solve already under way has its own copy and goes
        // on with the old one.
        prob->log_callback = logcb;
        prob->log_userdata = userdata;
        return call.finish(0);
    });
}

// Only recorded: the double writes no log.
int COPT_SetLogFile(copt_prob* prob, const char* logfilename) {
    return guarded([&] {
        Call call("COPT_SetLogFile");
        call.handle("prob", prob);
        call.field("path").c_string(logfilename);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        return call.finish(0);
    });
}
#endif

#ifdef FAKECOPT_WITH_OPTIONAL
namespace fakecopt {
namespace {

// The checks of the calls that change listed columns or rows: a count that is
// not negative, arrays present for a non-empty list, every index in range.
bool valid_list(int num, const int* list, const void* values, std::size_t limit) {
    // The values are taken as an untyped pointer, so one check serves double, int and char arrays.
    // Callers without a value array pass the list twice. A list naming an index twice passes.
    if (num < 0 || (num > 0 && (list == nullptr || values == nullptr))) return false;
    // With num 0 the range is empty, so a null list is fine.
    return std::all_of(list, list + count_or_zero(num),
                       [&](int index) { return index >= 0 && static_cast<std::size_t>(index) < limit; });
}

// COPT_SetColLower and the like: the values of the listed entries of `items`, field by field.
template <class Items, class Field>
int set_listed(const char* fn, copt_prob* prob, int num, const int* list, const double* values, Items copt_prob::*items,
               Field field) {
    return guarded([&] {
        Call call(fn);
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, n);
        call.field("val").doubles(values, n);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // The first member pointer chooses the columns or the rows and the second the field in
        // each item, so the four bound setters share this one body.
        auto& vector = prob->*items;
        // Checks every index before the first write, so a refused call leaves all bounds as they
        // were.
        if (!valid_list(num, list, values, vector.size())) return call.finish(kInvalidArgument);
        for (int i = 0; i < num; ++i) vector[static_cast<std::size_t>(list[i])].*field = values[i];
        return call.finish(0);
    });
}

// The double writes what the problem holds, as fakecopt_prob_json gives it, to the file.
int write_model(const char* fn, copt_prob* prob, const char* path) {
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("path").c_string(path);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (path == nullptr) return call.finish(kInvalidArgument);
        // Mode "w" empties an existing file straight away, so its old content is gone even if the
        // write then fails.
        std::FILE* file = std::fopen(path, "w");
        if (file == nullptr) return call.finish(kCannotWrite);
        const std::string text = prob_json(*prob);
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose comes first in the condition so that the file is closed even after a short write.
        // Its result counts too, since buffered data may reach the disk only then.
        return call.finish(std::fclose(file) == 0 && written ? 0 : kCannotWrite);
    });
}

// The columns, rows and objective of a text fakecopt_prob_json gave; nullopt when it is not one.
std::optional<copt_prob> model_of(const std::string& text, const copt_prob& into) {
    try {
        const test_support::Json json = test_support::Json::parse(text);
        // A separate problem takes the result, so malformed text leaves the caller's problem
        // unchanged. The parameters, MIP starts and quadratic terms that the text also holds are
        // not read.
        copt_prob read(into.number, into.env);
        const auto name_of = [](const test_support::Json& item) -> std::optional<std::string> {
            if (item["name"].is_null()) return std::nullopt;
            return item["name"].string();
        };
        for (const auto& col : json["cols"].array()) {
            const std::string& type = col["type"].string();
            // Allowing just these one-letter strings makes it valid to take type[0] as the column
            // type below.
            if (type != "C" && type != "B" && type != "I") return std::nullopt;
            read.cols.push_back({name_of(col), type[0], col["lb"].number(), col["ub"].number(), col["obj"].number()});
        }
        for (const auto& row : json["rows"].array()) {
            Entries entries;
            for (const auto& entry : row["entries"].array()) {
                const long long col = entry[0].integer();
                // Columns are read before rows, so their final number is known here and can serve
                // as the limit for the entries.
                if (col < 0 || static_cast<std::size_t>(col) >= read.cols.size()) return std::nullopt;
                entries.emplace_back(static_cast<int>(col), entry[1].number());
            }
            read.rows.push_back({name_of(row), row["lb"].number(), row["ub"].number(), std::move(entries)});
        }
        read.obj_const = json["obj_const"].number();
        read.obj_sense = static_cast<int>(json["obj_sense"].integer());
        return read;
    } catch (const std::runtime_error&) {
        // Covers the runtime errors thrown while parsing and reading. Running out of memory is not
        // a std::runtime_error; it passes on to guarded and becomes kInternalFailure.
        return std::nullopt;
    }
}

// The double reads back what its writer wrote, into a problem without columns and rows; errno is left as
// fopen set it when the file cannot be opened, 0 otherwise.
int read_model(const char* fn, copt_prob* prob, const char* path) {
    int reason = 0;
    const int rc = guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("path").c_string(path);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // Reading does not merge: a problem that already has columns or rows is refused.
        if (path == nullptr || !prob->cols.empty() || !prob->rows.empty()) return call.finish(kInvalidArgument);
        std::FILE* file = std::fopen(path, "r");
        if (file == nullptr) {
            // Saved at once, because later library calls, such as those made while the record is
            // finished, may change errno.
            reason = errno;
            return call.finish(kCannotRead);
        }
        std::string text;
        char buffer[4096];
        // Reads blocks until fread returns 0, which means either the end of the file or an error;
        // the ferror test after the loop tells the two apart.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        std::optional<copt_prob> read = failed ? std::nullopt : model_of(text, *prob);
        // An unreadable or malformed file counts as a bad argument. kCannotRead is kept for a file
        // that could not be opened.
        if (!read) return call.finish(kInvalidArgument);
        prob->cols = std::move(read->cols);
        prob->rows = std::move(read->rows);
        prob->obj_const = read->obj_const;
        prob->obj_sense = read->obj_sense;
        return call.finish(0);
    });
    // Set last, after everything that could disturb it. On the other paths it becomes 0, so a
    // caller does not see a leftover value.
    errno = reason;
    return rc;
}

}  // namespace
}  // namespace fakecopt

int COPT_SetColLower(copt_prob* prob, int num, const int* list, const double* lower) {
    return set_listed("COPT_SetColLower", prob, num, list, lower, &copt_prob::cols, &copt_prob::Column::lb);
}

int COPT_SetColUpper(copt_prob* prob, int num, const int* list, const double* upper) {
    return set_listed("COPT_SetColUpper", prob, num, list, upper, &copt_prob::cols, &copt_prob::Column::ub);
}

int COPT_SetRowLower(copt_prob* prob, int num, const int* list, const double* lower) {
    return set_listed("COPT_SetRowLower", prob, num, list, lower, &copt_prob::rows, &copt_prob::Row::lb);
}

int COPT_SetRowUpper(copt_prob* prob, int num, const int* list, const double* upper) {
    return set_listed("COPT_SetRowUpper", prob, num, list, upper, &copt_prob::rows, &copt_prob::Row::ub);
}

// Has its own body instead of using set_listed because the values are chars and are limited to the
// three known types.
int COPT_SetColType(copt_prob* prob, int num, const int* list, const char* type) {
    return guarded([&] {
        Call call("COPT_SetColType");
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, n);
        call.field("types").chars(type, n);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (!valid_list(num, list, type, prob->cols.size())) return call.finish(kInvalidArgument);
        // Comes after valid_list, which has made sure that type is not null when there is
        // something to read.
        if (!std::all_of(type, type + n, [](char t) { return t == 'C' || t == 'B' || t == 'I'; }))
            return call.finish(kInvalidArgument);
        for (int i = 0; i < num; ++i) prob->cols[static_cast<std::size_t>(list[i])].type = type[i];
        return call.finish(0);
    });
}

// The row's entries of the column are replaced by one entry of the new value, or removed for 0.
int COPT_SetElem(copt_prob* prob, int iCol, int iRow, double newElem) {
    return guarded([&] {
        Call call("COPT_SetElem");
        call.handle("prob", prob);
        call.field("col").integer(iCol);
        call.field("row").integer(iRow);
        call.field("value").number(newElem);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (iCol < 0 || static_cast<std::size_t>(iCol) >= prob->cols.size() || iRow < 0 ||
            static_cast<std::size_t>(iRow) >= prob->rows.size())
            return call.finish(kInvalidArgument);
        auto& entries = prob->rows[static_cast<std::size_t>(iRow)].entries;
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == iCol; });
        if (first == entries.end()) {
            // A zero is not stored, so clearing an element the row lacks changes nothing.
            if (newElem != 0.0) entries.emplace_back(iCol, newElem);
        } else {
            // The position is kept as a number, since erase_if invalidates iterators. No entry of
            // the column stands before it, so it is still right after the erase. With entries
            // (0,1) (2,5) (3,7) (2,4), setting column 2 to 9 gives (0,1) (2,9) (3,7).
            const auto at = first - entries.begin();
            std::erase_if(entries, [&](const auto& e) { return e.first == iCol; });
            if (newElem != 0.0) entries.insert(entries.begin() + at, {iCol, newElem});
        }
        return call.finish(0);
    });
}

// Each call adds one start, as COPT keeps them.
int COPT_AddMipStart(copt_prob* prob, int num, const int* list, double* colVal) {
    return guarded([&] {
        Call call("COPT_AddMipStart");
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, n);
        call.field("val").doubles(colVal, n);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (!valid_list(num, list, colVal, prob->cols.size())) return call.finish(kInvalidArgument);
        // The start holds only the listed columns, so it may cover part of the problem. An empty
        // list adds an empty start.
        std::vector<std::pair<int, double>> start;
        start.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < num; ++i) start.emplace_back(list[i], colVal[i]);
        prob->mip_starts.push_back(std::move(start));
        return call.finish(0);
    });
}

// The MPS and LP writers produce the same JSON text and differ only in the name in their record,
// so either reader accepts a file from either writer.
int COPT_WriteMps(copt_prob* prob, const char* mpsfilename) { return write_model("COPT_WriteMps", prob, mpsfilename); }

int COPT_WriteLp(copt_prob* prob, const char* lpfilename) { return write_model("COPT_WriteLp", prob, lpfilename); }

int COPT_ReadMps(copt_prob* prob, const char* mpsfilename) { return read_model("COPT_ReadMps", prob, mpsfilename); }

int COPT_ReadLp(copt_prob* prob, const char* lpfilename) { return read_model("COPT_ReadLp", prob, lpfilename); }

// A parameter is known once it was set (through the setter of its kind); its
// value is the one set, and its default, minimum and maximum are fixed values
// distinct enough that a test sees which one a caller read.
template <class Value>
std::optional<Value> param_value(const copt_prob& prob, const std::string& name) {
    const auto& params = [&]() -> const auto& {
        // The two maps have different types, so a single function could not return either one.
        // With if constexpr only the branch for Value is compiled and decides the return type.
        if constexpr (std::is_same_v<Value, int>) return prob.int_params; else return prob.dbl_params;
    }();
    if (const auto found = params.find(name); found != params.end()) return found->second;
    return std::nullopt;
}

// The fixed value is a template argument, so each instance is a plain function with the three
// parameters get_attr passes to a lookup.
template <class Value, Value kFixed>
std::optional<Value> param_fixed(const State&, const copt_prob& prob, const std::string& name) {
    // The parameter must have been set first, even though the answer does not depend on the value
    // set.
    if (!param_value<Value>(prob, name)) return std::nullopt;
    return kFixed;
}

// After COPT_SetIntParam with value 3, this reads 3 while the default, minimum and maximum readers
// give 7, -8 and 9. Before it, all four return kUnknownAttribute.
int COPT_GetIntParam(copt_prob* prob, const char* paramName, int* pIntVal) {
    return get_attr("COPT_GetIntParam", prob, paramName, pIntVal,
                    [](const State&, const copt_prob& p, const std::string& name) { return param_value<int>(p, name); });
}
int COPT_GetIntParamDef(copt_prob* prob, const char* paramName, int* pDefVal) {
    return get_attr("COPT_GetIntParamDef", prob, paramName, pDefVal, param_fixed<int, kIntParamDefault>);
}
int COPT_GetIntParamMin(copt_prob* prob, const char* paramName, int* pMinVal) {
    return get_attr("COPT_GetIntParamMin", prob, paramName, pMinVal, param_fixed<int, kIntParamMin>);
}
int COPT_GetIntParamMax(copt_prob* prob, const char* paramName, int* pMaxVal) {
    return get_attr("COPT_GetIntParamMax", prob, paramName, pMaxVal, param_fixed<int, kIntParamMax>);
}
// Looks only in the double parameters; a name set through COPT_SetIntParam is unknown here.
int COPT_GetDblParam(copt_prob* prob, const char* paramName, double* pDblVal) {
    return get_attr("COPT_GetDblParam", prob, paramName, pDblVal, [](const State&, const copt_prob& p,
                                                                      const std::string& name) {
        return param_value<double>(p, name);
    });
}
int COPT_GetDblParamDef(copt_prob* prob, const char* paramName, double* pDefVal) {
    return get_attr("COPT_GetDblParamDef", prob, paramName, pDefVal, param_fixed<double, kDblParamDefault>);
}
int COPT_GetDblParamMin(copt_prob* prob, const char* paramName, double* pMinVal) {
    return get_attr("COPT_GetDblParamMin", prob, paramName, pMinVal, param_fixed<double, kDblParamMin>);
}
int COPT_GetDblParamMax(copt_prob* prob, const char* paramName, double* pMaxVal) {
    return get_attr("COPT_GetDblParamMax", prob, paramName, pMaxVal, param_fixed<double, kDblParamMax>);
}

int COPT_ComputeIIS(copt_prob* prob) {
    return guarded([&] {
        Call call("COPT_ComputeIIS");
        call.handle("prob", prob);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // Nothing is computed: the flag opens the scripted members to the four IIS readers and to
        // "HasIIS". No entry point clears it again.
        prob->iis_computed = true;
        return call.finish(0);
    });
}

namespace fakecopt {
namespace {

// The scripted IIS side for each listed column or row; refused before any COPT_ComputeIIS.
int iis_members(const char* fn, copt_prob* prob, IisSide side, int num, const int* list, int* members) {
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, count_or_zero(num));
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // The side decides whether the listed indices are columns or rows, and so which limit
        // applies.
        const bool columns = side == kIisColLower || side == kIisColUpper;
        if (!valid_list(num, list, members, columns ? prob->cols.size() : prob->rows.size()) || !prob->iis_computed)
            return call.finish(kInvalidArgument);
        // The same slot that fakecopt_set_iis fills. The list is indexed by column or row number,
        // not by position in the caller's list.
        const std::vector<int>& scripted = call.state().iis_members[static_cast<std::size_t>(side)];
        for (int k = 0; k < num; ++k) {
            const auto i = static_cast<std::size_t>(list[k]);
            // Items beyond the script are not members. With {1, 0} scripted and the list {2, 0}
            // the result is {0, 1}.
            members[k] = i < scripted.size() ? scripted[i] : 0;
        }
        return call.finish(0);
    });
}

}  // namespace
}  // namespace fakecopt

int COPT_GetColLowerIIS(copt_prob* prob, int num, const int* list, int* colLowerIIS) {
    return iis_members("COPT_GetColLowerIIS", prob, kIisColLower, num, list, colLowerIIS);
}

int COPT_GetColUpperIIS(copt_prob* prob, int num, const int* list, int* colUpperIIS) {
    return iis_members("COPT_GetColUpperIIS", prob, kIisColUpper, num, list, colUpperIIS);
}

int COPT_GetRowLowerIIS(copt_prob* prob, int num, const int* list, int* rowLowerIIS) {
    return iis_members("COPT_GetRowLowerIIS", prob, kIisRowLower, num, list, rowLowerIIS);
}

int COPT_GetRowUpperIIS(copt_prob* prob, int num, const int* list, int* rowUpperIIS) {
    return iis_members("COPT_GetRowUpperIIS", prob, kIisRowUpper, num, list, rowUpperIIS);
}

// The terms replace any earlier ones, as given (no merging).
int COPT_SetQuadObj(copt_prob* prob, int num, const int* qMatRow, const int* qMatCol, const double* qMatElem) {
    return guarded([&] {
        Call call("COPT_SetQuadObj");
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("rows").ints(qMatRow, n);
        call.field("cols").ints(qMatCol, n);
        call.field("val").doubles(qMatElem, n);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        const std::size_t limit = prob->cols.size();
        // Both ends of a term are columns, so both lists are checked against the same limit.
        if (!valid_list(num, qMatRow, qMatElem, limit) || !valid_list(num, qMatCol, qMatElem, limit))
            return call.finish(kInvalidArgument);
        std::vector<std::tuple<int, int, double>> terms;
        terms.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < num; ++k) terms.emplace_back(qMatRow[k], qMatCol[k], qMatElem[k]);
        // The new terms are complete before they replace the old ones. A call with num 0 therefore
        // leaves none, and "HasQObj" becomes 0.
        prob->quad_terms = std::move(terms);
        return call.finish(0);
    });
}

int COPT_DelQuadObj(copt_prob* prob) {
    return guarded([&] {
        Call call("COPT_DelQuadObj");
        call.handle("prob", prob);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // Succeeds as well when there were no terms.
        prob->quad_terms.clear();
        return call.finish(0);
    });
}
#endif

#ifdef FAKECOPT_WITH_OPTIONAL
namespace fakecopt {
namespace {

// The double's value of column information `name` ("LB", "UB", "Obj"), or of
// row information ("LB", "UB"); nullopt for any other name.
std::optional<double> info_of(const copt_prob::Column& col, std::string_view name) {
    // One of two overloads; get_info picks between them by the type of the item it looks at.
    if (name == "LB") return col.lb;
    if (name == "UB") return col.ub;
    if (name == "Obj") return col.obj;
    return std::nullopt;
}

// Rows have no objective, so "Obj" is empty here and ends as kUnknownAttribute.
std::optional<double> info_of(const copt_prob::Row& row, std::string_view name) {
    if (name == "LB") return row.lb;
    if (name == "UB") return row.ub;
    return std::nullopt;
}

// COPT_GetColInfo and COPT_GetRowInfo; a script for "fn(name)" comes first.
template <class Items>
int get_info(const char* fn, copt_prob* prob, const char* name, int num, const int* list, double* info,
             Items copt_prob::*items) {
    return guarded([&] {
        Call call(fn);
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("name").c_string(name);
        call.field("n").integer(num);
        call.field("idx").ints(list, n);
        // Logs a null "val", so a refused read has the same keys as a successful one.
        const auto refuse = [&](int rc) {
            call.field("val").null();
            return call.finish(rc);
        };
        if (const auto code = call.scripted(name)) return refuse(*code);
        if (!call.state().is_live(prob)) return refuse(kInvalidHandle);
        const auto& vector = prob->*items;
        if (name == nullptr || !valid_list(num, list, info, vector.size())) return refuse(kInvalidArgument);
        // Values are gathered here first, so a refused name leaves the caller's array untouched.
        // The name is looked up once per listed item, so with num 0 an unknown name is not
        // noticed.
        std::vector<double> values;
        for (int i = 0; i < num; ++i) {
            const auto value = info_of(vector[static_cast<std::size_t>(list[i])], name);
            if (!value) return refuse(kUnknownAttribute);
            values.push_back(*value);
        }
        std::copy(values.begin(), values.end(), info);
        // Logged after the copy, because the record shows the values handed out.
        call.field("val").doubles(info, n);
        return call.finish(0);
    });
}

// COPT_GetColName and COPT_GetRowName: the name given, "" for none, cut to fit the buffer.
template <class Items>
int get_name(const char* fn, copt_prob* prob, int index, char* buff, int size, int* required,
             Items copt_prob::*items) {
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("index").integer(index);
        call.field("buff_null").boolean(buff == nullptr);
        call.field("size").integer(size);
        const auto refuse = [&](int rc) {
            call.field("name").null();
            return call.finish(rc);
        };
        if (const auto code = call.scripted()) return refuse(*code);
        if (!call.state().is_live(prob)) return refuse(kInvalidHandle);
        const auto& vector = prob->*items;
        // Either output may be null but not both. A size of 0 is allowed, for callers that only
        // ask how much room the name needs.
        if (index < 0 || static_cast<std::size_t>(index) >= vector.size() || size < 0 ||
            (buff == nullptr && required == nullptr))
            return refuse(kInvalidArgument);
        const std::string name = vector[static_cast<std::size_t>(index)].name.value_or("");
        // The terminator is included: "abc" needs 4. This is the full size even when the buffer is
        // smaller, so a caller can tell that the name was cut.
        if (required != nullptr) *required = static_cast<int>(name.size()) + 1;
        if (buff != nullptr && size > 0) copy_text(name, buff, size);
        // The record holds the whole name, whatever part of it fitted.
        call.field("name").string(name);
        return call.finish(0);
    });
}

// The position of each kept index after the listed ones are deleted (-1 for a
// deleted one), or nullopt for a list that is not valid or names an index twice.
std::optional<std::vector<int>> renumbering(int num, const int* list, std::size_t limit) {
    // The list stands in for the value array, as there are no values to check.
    if (!valid_list(num, list, list, limit)) return std::nullopt;
    std::vector<int> position(limit, 0);
    for (int i = 0; i < num; ++i) {
        int& entry = position[static_cast<std::size_t>(list[i])];
        // A slot already marked -1 means the index was listed before, which refuses the whole
        // list.
        if (entry == -1) return std::nullopt;
        entry = -1;
    }
    // The second pass numbers the kept slots, still 0, in order. With limit 5 and list {3, 1} the
    // positions are {0, -1, 1, -1, 2}.
    int next = 0;
    for (int& entry : position)
        if (entry == 0) entry = next++;
    return position;
}

// COPT_DelCols and COPT_DelRows: `erase` removes the listed entries given their new positions.
template <class Erase>
int delete_listed(const char* fn, copt_prob* prob, int num, const int* list, Erase erase) {
    return guarded([&] {
        Call call(fn);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, count_or_zero(num));
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        // The list is checked inside `erase`, which knows whether columns or rows are the limit.
        // It returns false before it has changed anything.
        if (!erase(*prob)) return call.finish(kInvalidArgument);
        return call.finish(0);
    });
}

template <class Item>
void keep_positions(std::vector<Item>& items, const std::vector<int>& position) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (position[i] >= 0) items[kept++] = std::move(items[i]);
    items.resize(kept);
}

}  // namespace
}  // namespace fakecopt

int COPT_GetColInfo(copt_prob* prob, const char* infoName, int num, const int* list, double* info) {
    return get_info("COPT_GetColInfo", prob, infoName, num, list, info, &copt_prob::cols);
}

int COPT_GetRowInfo(copt_prob* prob, const char* infoName, int num, const int* list, double* info) {
    return get_info("COPT_GetRowInfo", prob, infoName, num, list, info, &copt_prob::rows);
}

int COPT_GetColType(copt_prob* prob, int num, const int* list, char* type) {
    return guarded([&] {
        Call call("COPT_GetColType");
        const long long n = count_or_zero(num);
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, n);
        const auto refuse = [&](int rc) {
            call.field("types").null();
            return call.finish(rc);
        };
        if (const auto code = call.scripted()) return refuse(*code);
        if (!call.state().is_live(prob)) return refuse(kInvalidHandle);
        if (!valid_list(num, list, type, prob->cols.size())) return refuse(kInvalidArgument);
        // Writes exactly num chars and no terminator, so the result is not a C string.
        for (int i = 0; i < num; ++i) type[i] = prob->cols[static_cast<std::size_t>(list[i])].type;
        call.field("types").chars(type, n);
        return call.finish(0);
    });
}

int COPT_GetColName(copt_prob* prob, int iCol, char* buff, int buffSize, int* pReqSize) {
    return get_name("COPT_GetColName", prob, iCol, buff, buffSize, pReqSize, &copt_prob::cols);
}

int COPT_GetRowName(copt_prob* prob, int iRow, char* buff, int buffSize, int* pReqSize) {
    return get_name("COPT_GetRowName", prob, iRow, buff, buffSize, pReqSize, &copt_prob::rows);
}

// The sum of the row's entries of the column (0 without one).
int COPT_GetElem(copt_prob* prob, int iCol, int iRow, double* p_elem) {
    return guarded([&] {
        Call call("COPT_GetElem");
        call.handle("prob", prob);
        call.field("col").integer(iCol);
        call.field("row").integer(iRow);
        const auto refuse = [&](int rc) {
            call.field("value").null();
            return call.finish(rc);
        };
        if (const auto code = call.scripted()) return refuse(*code);
        if (!call.state().is_live(prob)) return refuse(kInvalidHandle);
        if (iCol < 0 || static_cast<std::size_t>(iCol) >= prob->cols.size() || iRow < 0 ||
            static_cast<std::size_t>(iRow) >= prob->rows.size() || p_elem == nullptr)
            return refuse(kInvalidArgument);
        // Entries (2, 1.5) and (2, 0.5) in the row give 2.0 for column 2.
        double value = 0.0;
        for (const auto& [col, entry] : prob->rows[static_cast<std::size_t>(iRow)].entries)
            if (col == iCol) value += entry;
        *p_elem = value;
        call.field("value").number(value);
        return call.finish(0);
    });
}

// The listed rows' entries as the double holds them, in the order they were given.
int COPT_GetRows(copt_prob* prob, int num, const int* list, int* rowMatBeg, int* rowMatCnt, int* rowMatIdx,
                 double* rowMatElem, int elemSize, int* pReqSize) {
    return guarded([&] {
        Call call("COPT_GetRows");
        call.handle("prob", prob);
        call.field("n").integer(num);
        call.field("idx").ints(list, count_or_zero(num));
        call.field("entries_null").boolean(rowMatIdx == nullptr);
        call.field("size").integer(elemSize);
        const auto refuse = [&](int rc) {
            call.field("req").null();
            return call.finish(rc);
        };
        if (const auto code = call.scripted()) return refuse(*code);
        if (!call.state().is_live(prob)) return refuse(kInvalidHandle);
        if (!valid_list(num, list, list, prob->rows.size())) return refuse(kInvalidArgument);
        // There are two ways to call this. With a null index array it is a size query and needs
        // pReqSize; otherwise begin, count and value arrays must all be present.
        if (rowMatIdx == nullptr ? pReqSize == nullptr
                                 : rowMatBeg == nullptr || rowMatCnt == nullptr || rowMatElem == nullptr)
            return refuse(kInvalidArgument);
        long long total = 0;
        for (int i = 0; i < num; ++i) total += static_cast<long long>(prob->rows[list[i]].entries.size());
        // The capacity matters only when entries are to be written. A buffer that is too small is
        // refused before any output, pReqSize included, is touched.
        if (rowMatIdx != nullptr && total > elemSize) return refuse(kInvalidArgument);
        if (pReqSize != nullptr) *pReqSize = static_cast<int>(total);
        // Counts entries over all listed rows. Two rows with 2 and 3 entries give begins {0, 2},
        // counts {2, 3} and a required size of 5.
        int next = 0;
        for (int i = 0; i < num; ++i) {
            const auto& entries = prob->rows[list[i]].entries;
            if (rowMatBeg != nullptr) rowMatBeg[i] = next;
            if (rowMatCnt != nullptr) rowMatCnt[i] = static_cast<int>(entries.size());
            for (const auto& [col, value] : entries) {
                // A size query still fills the begin and count arrays if they were given; only the
                // entries themselves are left out.
                if (rowMatIdx != nullptr) {
                    rowMatIdx[next] = col;
                    rowMatElem[next] = value;
                }
                ++next;
            }
        }
        call.field("req").integer(total);
        return call.finish(0);
    });
}

// The remaining columns move down, and the rows' entries of deleted columns go.
int COPT_DelCols(copt_prob* prob, int num, const int* list) {
    return delete_listed("COPT_DelCols", prob, num, list, [&](copt_prob& p) {
        // The positions are worked out from the old column count, so this must come before any
        // column is removed.
        const auto position = renumbering(num, list, p.cols.size());
        if (!position) return false;
        keep_positions(p.cols, *position);
        for (auto& row : p.rows) {
            // Entries of deleted columns have to go before the renumbering in the next step, as
            // their new position would be -1.
            std::erase_if(row.entries, [&](const auto& e) { return (*position)[static_cast<std::size_t>(e.first)] < 0; });
            for (auto& entry : row.entries) entry.first = (*position)[static_cast<std::size_t>(entry.first)];
        }
        return true;
    });
}

int COPT_DelRows(copt_prob* prob, int num, const int* list) {
    return delete_listed("COPT_DelRows", prob, num, list, [&](copt_prob& p) {
        // A row's entries hold column indices, so deleting rows calls for no renumbering pass over
        // them as in COPT_DelCols.
        const auto position = renumbering(num, list, p.rows.size());
        if (!position) return false;
        keep_positions(p.rows, *position);
        return true;
    });
}
#endif

#ifdef FAKECOPT_WITH_OPTIONAL
namespace fakecopt {
namespace {

// For these names COPT_GetCallbackInfo writes one double per column, so the caller's buffer must
// be that long.
constexpr const char* kColumnInfos[] = {"Incumbent", "MipCandidate", "RelaxSolution"};

bool is_column_info(std::string_view name) {
    // The name is a string_view, so the comparison is by text and not by address.
    return std::find(std::begin(kColumnInfos), std::end(kColumnInfos), name) != std::end(kColumnInfos);
}

// The context an information name needs, or 0 for any; -1 for an unknown name.
int info_context(std::string_view name) {
    // Fixes the set of known names: values a test scripts under any other name are not reachable
    // through COPT_GetCallbackInfo.
    if (name == "MipCandidate" || name == "MipCandObj") return COPT_CBCONTEXT_MIPSOL;
    if (name == "RelaxSolution" || name == "RelaxSolObj") return COPT_CBCONTEXT_MIPRELAX;
    if (name == "BestObj" || name == "BestBnd" || name == "HasIncumbent" || name == "Incumbent") return 0;
    return -1;
}

// The call's cbdata, when it is the callback call running now; else null.
const CallbackData* active(const State& state, const void* cbdata) {
    // The pointer is compared and not dereferenced, so a stale or foreign cbdata is simply
    // refused. The result is the state's own typed pointer.
    return cbdata != nullptr && cbdata == state.active_callback ? state.active_callback : nullptr;
}

void record_cbdata(Call& call, const void* cbdata) {
    // Logs the number of the run instead of an address, so a test can match the call to its
    // "callback" record.
    if (const CallbackData* data = active(call.state(), cbdata))
        call.field("cbdata").integer(data->number);
    else
        call.field("cbdata").null();
}

}  // namespace
}  // namespace fakecopt

int COPT_SetCallback(copt_prob* prob, COPT_CallbackFn* cb, int cbctx, void* userdata) {
    return guarded([&] {
        Call call("COPT_SetCallback");
        call.handle("prob", prob);
        call.field("cb_null").boolean(cb == nullptr);
        call.field("contexts").integer(cbctx);
        call.field("userdata_null").boolean(userdata == nullptr);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        constexpr int kAll = COPT_CBCONTEXT_MIPRELAX | COPT_CBCONTEXT_MIPSOL | COPT_CBCONTEXT_MIPNODE |
                             COPT_CBCONTEXT_INCUMBENT;
        // A bit outside the four known contexts is refused, even when the callback is null, and
        // the earlier callback stays in place.
        if ((cbctx & ~kAll) != 0) return call.finish(kInvalidArgument);
        prob->callback = cb;
        // A null callback removes the old one, and its mask is cleared with it.
        prob->callback_contexts = cb == nullptr ? 0 : cbctx;
        prob->callback_userdata = userdata;
        return call.finish(0);
    });
}

// Writes an int for "HasIncumbent", one double per column for the arrays, else one double.
int COPT_GetCallbackInfo(void* cbdata, const char* cbinfo, void* p_val) {
    return guarded([&] {
        Call call("COPT_GetCallbackInfo");
        record_cbdata(call, cbdata);
        call.field("name").c_string(cbinfo);
        if (const auto code = call.scripted(cbinfo)) return call.finish(*code);
        // Looked up again because record_cbdata only logs. The problem and context come from this
        // running callback, as the caller passes no problem.
        const CallbackData* data = active(call.state(), cbdata);
        if (data == nullptr) return call.finish(kInvalidHandle);
        if (cbinfo == nullptr || p_val == nullptr) return call.finish(kInvalidArgument);
        const int needs = info_context(cbinfo);
        if (needs < 0) return call.finish(kUnknownAttribute);
        // A known name in the wrong context is a bad argument, while an unknown name gives
        // kUnknownAttribute. "MipCandidate" for instance is refused while a MIPNODE callback runs.
        if (needs != 0 && needs != data->context) return call.finish(kInvalidArgument);
        const auto found = call.state().callback_info.find(cbinfo);
        // A named empty vector, so that the reference below has something to refer to when the
        // test scripted nothing.
        const std::vector<double> none;
        const std::vector<double>& values = found == call.state().callback_info.end() ? none : found->second;
        // Values beyond the script read as 0: with {5} scripted and three columns, an array name
        // gives 5, 0, 0.
        const auto value_at = [&](std::size_t i) { return i < values.size() ? values[i] : 0.0; };
        // Tested first because this name alone is written as an int; the other branches write
        // doubles to the same untyped pointer.
        if (std::string_view(cbinfo) == "HasIncumbent") {
            *static_cast<int*>(p_val) = static_cast<int>(value_at(0));
        } else if (is_column_info(cbinfo)) {
            auto* out = static_cast<double*>(p_val);
            for (std::size_t j = 0; j < data->prob->cols.size(); ++j) out[j] = value_at(j);
        } else {
            *static_cast<double*>(p_val) = value_at(0);
        }
        return call.finish(0);
    });
}

// The objective at the given values, NaN columns left out; 1e30 when a given
// value lies outside its column's bounds.
int COPT_AddCallbackSolution(void* cbdata, const double* sol, double* p_objval) {
    return guarded([&] {
        Call call("COPT_AddCallbackSolution");
        record_cbdata(call, cbdata);
        const CallbackData* data = active(call.state(), cbdata);
        // The length of the array follows from the running callback's problem. Without one it is
        // unknown, so no element is read.
        call.field("sol").doubles(sol, data == nullptr ? 0 : static_cast<long long>(data->prob->cols.size()));
        if (const auto code = call.scripted()) return call.finish(*code);
        if (data == nullptr) return call.finish(kInvalidHandle);
        if (p_objval == nullptr || (sol == nullptr && !data->prob->cols.empty())) return call.finish(kInvalidArgument);
        // Solutions are accepted in these two contexts only, and the script has to run exactly one
        // of them.
        if (data->context != COPT_CBCONTEXT_MIPNODE && data->context != COPT_CBCONTEXT_MIPRELAX)
            return call.finish(kInvalidArgument);
        const copt_prob& problem = *data->prob;
        double objective = problem.obj_const;
        for (std::size_t j = 0; j < problem.cols.size(); ++j) {
            // NaN has to be tested before the bounds: comparisons with it are false, so it would
            // pass them and turn the whole sum into NaN. With constant 1, objectives {2, 3} and
            // values {4, NaN} the result is 1 + 2 * 4 = 9.
            if (std::isnan(sol[j])) continue;
            if (sol[j] < problem.cols[j].lb || sol[j] > problem.cols[j].ub) {
                // The call still returns 0; only the objective tells the caller that the solution
                // was not feasible.
                objective = NAX_COPT_INFINITY;
                break;
            }
            objective += problem.cols[j].obj * sol[j];
        }
        *p_objval = objective;
        return call.finish(0);
    });
}

int COPT_AddCallbackLazyConstr(void* cbdata, int nRowMatCnt, const int* rowMatIdx, const double* rowMatElem,
                               char cRowSense, double dRowRhs) {
    return guarded([&] {
        Call call("COPT_AddCallbackLazyConstr");
        const long long n = count_or_zero(nRowMatCnt);
        record_cbdata(call, cbdata);
        call.field("n").integer(nRowMatCnt);
        call.field("idx").ints(rowMatIdx, n);
        call.field("val").doubles(rowMatElem, n);
        // A view of the one char, logged as an array of length 1 like the senses of COPT_AddRows.
        call.field("sense").chars(&cRowSense, 1);
        call.field("rhs").number(dRowRhs);
        if (const auto code = call.scripted()) return call.finish(*code);
        const CallbackData* data = active(call.state(), cbdata);
        if (data == nullptr) return call.finish(kInvalidHandle);
        // Lazy constraints belong to the MIPSOL context; in any other they are refused.
        if (data->context != COPT_CBCONTEXT_MIPSOL) return call.finish(kInvalidArgument);
        if (!valid_list(nRowMatCnt, rowMatIdx, rowMatElem, data->prob->cols.size())) return call.finish(kInvalidArgument);
        // Narrower than COPT_AddRows, which also takes 'N' and 'R'. An accepted constraint is only
        // recorded and the problem does not change.
        if (cRowSense != 'L' && cRowSense != 'G' && cRowSense != 'E') return call.finish(kInvalidArgument);
        return call.finish(0);
    });
}

int COPT_GetPoolObjVal(copt_prob* prob, int iSol, double* p_objVal) {
    return guarded([&] {
        Call call("COPT_GetPoolObjVal");
        call.handle("prob", prob);
        call.field("k").integer(iSol);
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        const auto& pool = call.state().pool;
        // The pool index counts from 0, and its limit is the number of objectives given to
        // fakecopt_set_pool.
        if (p_objVal == nullptr || iSol < 0 || static_cast<std::size_t>(iSol) >= pool.size())
            return call.finish(kInvalidArgument);
        *p_objVal = pool[static_cast<std::size_t>(iSol)];
        return call.finish(0);
    });
}

int COPT_GetPoolSolution(copt_prob* prob, int iSol, int num, const int* list, double* colVal) {
    return guarded([&] {
        Call call("COPT_GetPoolSolution");
        call.handle("prob", prob);
        call.field("k").integer(iSol);
        call.field("n").integer(num);
        call.field("idx").ints(list, count_or_zero(num));
        if (const auto code = call.scripted()) return call.finish(*code);
        if (!call.state().is_live(prob)) return call.finish(kInvalidHandle);
        if (iSol < 0 || static_cast<std::size_t>(iSol) >= call.state().pool.size()) return call.finish(kInvalidArgument);
        if (!valid_list(num, list, colVal, prob->cols.size())) return call.finish(kInvalidArgument);
        // The values come from a static function of the solution and column index, so they do not
        // depend on anything a test scripted. They are written in the order of the list, not at
        // the column's own index.
        for (int i = 0; i < num; ++i) colVal[i] = State::pool_value(iSol, list[i]);
        return call.finish(0);
    });
}
#endif
