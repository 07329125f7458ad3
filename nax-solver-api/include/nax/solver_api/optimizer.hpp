// What a solver adapter offers, independent of the solver. The interfaces are a
// compile-time contract: an adapter derives from ModelLike<Self> to inherit the
// two single-item operations, and satisfies the Optimizer concept.
//
//   class MyAdapter : public nax::ModelLike<MyAdapter> { ... add_variables ... };
//   static_assert(nax::Optimizer<MyAdapter>);
//   nax::Result<nax::VarId> id = adapter.add_variable(std::nullopt, 'B', 0.0, 1.0);
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nax/core/attributes.hpp"
#include "nax/core/errors.hpp"
#include "nax/core/functions.hpp"
#include "nax/core/indices.hpp"
#include "nax/core/sets.hpp"
#include "nax/solver_api/utils.hpp"

namespace nax {

enum class ObjectiveSense { Minimize, Maximize };

// Type characters are Unicode code points, so an unknown one can be shown as given.
using VarTypeList = std::vector<char32_t>;

// Told by an adding operation once it has checked its batch, just before the
// solver takes it: the caller makes there whatever it will answer with, so that
// nothing of its own can fail once the model holds the batch. It may throw
// std::bad_alloc, as any allocation before that point may; the model is then
// unchanged. `first` is the batch's first new id and `n` its size.
class BeforeAdd {
public:
    virtual void ready(std::uint64_t first, std::uint64_t n) = 0;

protected:
    ~BeforeAdd() = default;
};

template <class Self>
class ModelLike {
public:
    [[nodiscard]] Result<VarId> add_variable(std::optional<std::string> name, std::optional<char32_t> vtype,
                                             std::optional<double> lb, std::optional<double> ub,
                                             BeforeAdd* before_add = nullptr) {
        std::optional<NameType> names;
        if (name) names.emplace(NameList{std::move(*name)});
        std::optional<VarTypeList> vtypes;
        if (vtype) vtypes.emplace(VarTypeList{*vtype});
        std::optional<BoundsType> lbs;
        if (lb) lbs.emplace(BoundList{*lb});
        std::optional<BoundsType> ubs;
        if (ub) ubs.emplace(BoundList{*ub});
        auto ids = self().add_variables(1, std::move(names), std::move(vtypes), std::move(lbs), std::move(ubs),
                                        before_add);
        if (!ids) return std::unexpected(std::move(ids.error()));
        if (auto ok = ensure_len(ids->size(), 1, "returned variable IDs"); !ok)
            return std::unexpected(std::move(ok.error()));
        return ids->front();
    }

    [[nodiscard]] Result<ConstrId> add_constraint(ScalarFunctionType function, ScalarSetType set,
                                                  std::optional<std::string> name, BeforeAdd* before_add = nullptr) {
        std::vector<ScalarFunctionType> functions;
        functions.push_back(std::move(function));
        std::vector<ScalarSetType> sets{set};
        std::optional<NameList> names;
        if (name) names.emplace(NameList{std::move(*name)});
        auto ids = self().add_constraints(std::move(functions), std::move(sets), std::move(names), before_add);
        if (!ids) return std::unexpected(std::move(ids.error()));
        if (auto ok = ensure_len(ids->size(), 1, "returned constraint IDs"); !ok)
            return std::unexpected(std::move(ok.error()));
        return ids->front();
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

// The operations an adapter supplies itself.
template <class T>
concept Optimizer = std::derived_from<T, ModelLike<T>> &&
    requires(T& t, std::uint64_t n, std::optional<NameType> names, std::optional<VarTypeList> vtypes,
             std::optional<BoundsType> bounds, std::vector<ScalarFunctionType> functions,
             std::vector<ScalarSetType> sets, std::optional<NameList> row_names, ScalarFunctionType f,
             ObjectiveSense sense, OptimizerAttr attr, AttrValue value) {
        { t.add_variables(n, names, vtypes, bounds, bounds) } -> std::same_as<Result<std::vector<VarId>>>;
        { t.add_constraints(functions, sets, row_names) } -> std::same_as<Result<std::vector<ConstrId>>>;
        { t.set_objective(f, sense) } -> std::same_as<Status>;
        { t.set_optimizer_attr(attr, value) } -> std::same_as<Status>;
        { t.update() } -> std::same_as<Status>;
        { t.optimize() } -> std::same_as<Result<std::uint32_t>>;
    };

}  // namespace nax
