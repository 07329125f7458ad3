// Model.add_variable and Model.add_variables.
#include "binder.hpp"
#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix {
namespace {

constexpr const char* kAddVariableNames[] = {"name", "vtype", "lb", "ub"};
constexpr Signature kAddVariable{"Model.add_variable()", kAddVariableNames, 0};

constexpr const char* kAddVariablesNames[] = {"n", "names", "vtypes", "lbs", "ubs"};
constexpr Signature kAddVariables{"Model.add_variables()", kAddVariablesNames, 1};

}  // namespace

PyObject* model_add_variable(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<4> bound(kAddVariable);
        if (!bound.bind(args, nargs, kwnames)) return nullptr;
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        std::optional<std::string> name;
        std::optional<char32_t> vtype;
        std::optional<double> lb;
        std::optional<double> ub;
        if (!bound.convert(0, name) || !bound.convert(1, vtype) || !bound.convert(2, lb) || !bound.convert(3, ub))
            return nullptr;
        auto id = optimizer(self).add_variable(std::move(name), vtype, lb, ub);
        if (!id) return to_py_runtime_error(std::move(id.error()));
        return PyLong_FromUnsignedLongLong(id->value);
    });
}

PyObject* model_add_variables(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<5> bound(kAddVariables);
        if (!bound.bind(args, nargs, kwnames)) return nullptr;
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        std::uint64_t n = 0;
        std::optional<nax::NameList> names;
        std::optional<nax::VarTypeList> vtypes;
        std::optional<nax::BoundList> lbs;
        std::optional<nax::BoundList> ubs;
        if (!bound.convert(0, n) || !bound.convert(1, names) || !bound.convert(2, vtypes) ||
            !bound.convert(3, lbs) || !bound.convert(4, ubs))
            return nullptr;
        std::optional<nax::NameType> name_arg;
        if (names) name_arg.emplace(std::move(*names));
        std::optional<nax::BoundsType> lb_arg;
        if (lbs) lb_arg.emplace(std::move(*lbs));
        std::optional<nax::BoundsType> ub_arg;
        if (ubs) ub_arg.emplace(std::move(*ubs));
        auto ids = optimizer(self).add_variables(n, std::move(name_arg), std::move(vtypes), std::move(lb_arg),
                                                 std::move(ub_arg));
        if (!ids) return to_py_runtime_error(std::move(ids.error()));
        return id_list(*ids);
    });
}

}  // namespace quorlix
