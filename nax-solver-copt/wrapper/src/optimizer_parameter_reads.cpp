// get_optimizer_attr and get_param_info: a parameter's value and range, read back from COPT.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nax/copt/optimizer.hpp"

namespace nax::copt {
namespace {

// The getters of one kind: the current value, the default, the minimum, the maximum.
template <class Entry>
struct ParamGetters {
    // Entries are pointers to members of CoptApi, so one constant table serves whichever api a
    // call is given. The index is shared: entry i, name i and field i of the array in
    // read_param_info must mean the same thing, or a minimum would land in the slot of a default.
    std::array<Entry* CoptApi::*, 4> entries;
    std::array<const char*, 4> names;
};

constexpr ParamGetters<COPT_GetIntParam_fn> kIntGetters{
    {&CoptApi::COPT_GetIntParam, &CoptApi::COPT_GetIntParamDef, &CoptApi::COPT_GetIntParamMin,
     &CoptApi::COPT_GetIntParamMax},
    {"COPT_GetIntParam", "COPT_GetIntParamDef", "COPT_GetIntParamMin", "COPT_GetIntParamMax"}};
constexpr ParamGetters<COPT_GetDblParam_fn> kDblGetters{
    {&CoptApi::COPT_GetDblParam, &CoptApi::COPT_GetDblParamDef, &CoptApi::COPT_GetDblParamMin,
     &CoptApi::COPT_GetDblParamMax},
    {"COPT_GetDblParam", "COPT_GetDblParamDef", "COPT_GetDblParamMin", "COPT_GetDblParamMax"}};

// The first of `count` getters of each kind that the library lacks, as missing_entry_point's error.
Status provides(const CoptApi& api, std::size_t count) {
    // Both kinds are checked even when only one will be called, because the kind of a raw name is
    // known only after trying it. Callers pass 1 for the current value alone and 4 for the whole
    // range. This has to succeed first: try_int_param calls its getter straight through the table.
    for (std::size_t i = 0; i < count; ++i) {
        if (auto found = optional_entry(api, kIntGetters.entries[i], kIntGetters.names[i]); !found)
            return std::unexpected(std::move(found.error()));
        if (auto found = optional_entry(api, kDblGetters.entries[i], kDblGetters.names[i]); !found)
            return std::unexpected(std::move(found.error()));
    }
    return {};
}

// Integers are widened to std::int64_t, the alternative that the Logging branches below take out
// with std::get; storing a plain int's worth under another alternative would make those throw.
AttrValue as_attr_value(int value) { return static_cast<std::int64_t>(value); }
AttrValue as_attr_value(double value) { return value; }

// One getter's answer, with the context "{getter}({label})".
template <class Entry>
Result<AttrValue> read_param(const CoptApi& api, copt_prob* prob, const ParamGetters<Entry>& getters,
                             std::size_t field, const char* name, std::string_view label) {
    using Value = std::conditional_t<std::is_same_v<Entry, COPT_GetIntParam_fn>, int, double>;
    // The type of the out-parameter follows the getter's signature: int for the integer getters,
    // double for the others.
    Value value{};
    auto done = copt_call(api, NamedContext{getters.names[field], label}, api.*getters.entries[field], prob, name,
                          &value);
    if (!done) return std::unexpected(std::move(done.error()));
    return as_attr_value(value);
}

// The getters of one kind from `first` on (the fields before it already in `info`).
Result<ParamInfo> read_param_info(const CoptApi& api, copt_prob* prob, bool integer, const char* name,
                                  std::string_view label, ParamInfo info = {}, std::size_t first = 0) {
    // These point into the by-value `info`, so a failure part way drops the half-filled copy and
    // the caller sees only the error.
    std::array<AttrValue*, 4> fields = {&info.value, &info.default_value, &info.minimum, &info.maximum};
    for (std::size_t field = first; field < fields.size(); ++field) {
        auto read = integer ? read_param(api, prob, kIntGetters, field, name, label)
                            : read_param(api, prob, kDblGetters, field, name, label);
        if (!read) return std::unexpected(std::move(read.error()));
        *fields[field] = *read;
    }
    return info;
}

// A try: the value of `name` when COPT takes it as an integer parameter, else
// nothing (and the real getters answer).
Result<std::optional<int>> try_int_param(const CoptApi& api, copt_prob* prob, const std::string& name) {
    // c_str() ends at the first NUL, so without this check "A\0B" would ask COPT about the
    // parameter "A".
    if (name.find('\0') != std::string::npos)
        return invalid_input("raw COPT parameter name contains an embedded NUL byte");
    int value = 0;
    // Any nonzero code counts as "not an integer parameter" and is not reported here. A name that
    // COPT does not know at all therefore goes on to the floating-point getter, and it is that
    // getter's error the caller receives.
    if (api.COPT_GetIntParam(prob, name.c_str(), &value) != 0) return std::optional<int>();
    return std::optional<int>(value);
}

}  // namespace

Result<AttrValue> CoptOptimizer::get_optimizer_attr(const OptimizerAttr& attr) const {
    if (auto found = provides(*api_, 1); !found) return std::unexpected(std::move(found.error()));
    if (std::holds_alternative<SilentAttr>(attr)) {
        // Silent is "Logging" 0, as set_optimizer_attr sets it; any other value logs.
        auto logging = read_param(*api_, prob_.get(), kIntGetters, 0, "Logging", "Logging");
        if (!logging) return logging;
        // Logging 0 reads back as true, and 1 or any other value as false.
        return AttrValue{std::get<std::int64_t>(*logging) == 0};
    }
    if (std::holds_alternative<TimeLimitAttr>(attr)) return read_param(*api_, prob_.get(), kDblGetters, 0, "TimeLimit", "TimeLimit");
    const std::string& name = std::get<RawAttr>(attr).name;
    auto integer = try_int_param(*api_, prob_.get(), name);
    if (!integer) return std::unexpected(std::move(integer.error()));
    if (*integer) return as_attr_value(**integer);
    // Reached when the integer try was refused. The name has already been checked for NUL bytes
    // there, so c_str() is the whole name.
    return read_param(*api_, prob_.get(), kDblGetters, 0, name.c_str(), name);
}

Result<ParamInfo> CoptOptimizer::get_param_info(const OptimizerAttr& attr) const {
    // All four getters of each kind are needed here, so a library that has only the current-value
    // getters can answer get_optimizer_attr but not this.
    if (auto found = provides(*api_, 4); !found) return std::unexpected(std::move(found.error()));
    if (std::holds_alternative<SilentAttr>(attr)) {
        auto logging = read_param_info(*api_, prob_.get(), true, "Logging", "Logging");
        if (!logging) return logging;
        const auto silent = [](const AttrValue& value) { return AttrValue{std::get<std::int64_t>(value) == 0}; };
        // The limits are those of a boolean, not the negated limits of Logging: negation reverses
        // the order, so a Logging range of 0 to 1 would come out as minimum true and maximum
        // false. The default is negated like the value, so a Logging default of 1 gives false.
        return ParamInfo{silent(logging->value), silent(logging->default_value), AttrValue{false}, AttrValue{true}};
    }
    if (std::holds_alternative<TimeLimitAttr>(attr)) return read_param_info(*api_, prob_.get(), false, "TimeLimit", "TimeLimit");
    const std::string& name = std::get<RawAttr>(attr).name;
    auto integer = try_int_param(*api_, prob_.get(), name);
    if (!integer) return std::unexpected(std::move(integer.error()));
    if (*integer) {
        // The try has already read the current value, so it is placed in `known` and reading
        // starts at field 1, the default. That leaves three getter calls instead of four.
        ParamInfo known;
        known.value = as_attr_value(**integer);
        return read_param_info(*api_, prob_.get(), true, name.c_str(), name, known, 1);
    }
    return read_param_info(*api_, prob_.get(), false, name.c_str(), name);
}

}  // namespace nax::copt
