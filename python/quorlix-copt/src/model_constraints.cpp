// Model.add_constraint, Model.add_constraints and Model.set_objective: linear
// functions given as parallel index and coefficient lists plus a constant.
#include "binder.hpp"
#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix {
namespace {

constexpr const char* kAddConstraintNames[] = {"vars", "coeffs", "constant", "sense", "rhs", "name"};
constexpr Signature kAddConstraint{"Model.add_constraint()", kAddConstraintNames, 5};

constexpr const char* kAddConstraintsNames[] = {"fs_vars", "fs_coeffs", "fs_consts", "senses", "rhss", "names"};
constexpr Signature kAddConstraints{"Model.add_constraints()", kAddConstraintsNames, 5};

constexpr const char* kSetObjectiveNames[] = {"vars", "coeffs", "constant", "sense"};
constexpr Signature kSetObjective{"Model.set_objective()", kSetObjectiveNames, 4};

// ValueError "{label} has length {actual}, expected {expected}".
bool ensure_py_len(std::size_t actual, std::size_t expected, const char* label) {
    if (actual == expected) return true;
    PyErr_Format(PyExc_ValueError, "%s has length %zu, expected %zu", label, actual, expected);
    return false;
}

// "<", "=", ">" with the right-hand side; ValueError for any other character.
std::optional<nax::ScalarSetType> scalar_set(char32_t sense, double rhs) {
    switch (sense) {
    case U'<':
        return nax::AtMost{rhs};
    case U'=':
        return nax::Equal{rhs};
    case U'>':
        return nax::AtLeast{rhs};
    default:
        PyErr_Format(PyExc_ValueError, "invalid sense character: %c", static_cast<int>(sense));
        return std::nullopt;
    }
}

// One linear function given as its first three parameters: variables,
// coefficients and constant. Converted first, checked after the method's other
// parameters are converted.
class FlatFunction {
public:
    template <std::size_t N>
    [[nodiscard]] bool convert(BoundArgs<N>& bound) {
        return bound.convert(0, TermVariables{terms_}) && bound.convert(1, coefficients_) &&
               bound.convert(2, constant_);
    }

    // The function, or ValueError "{label} has length ..." when the lists differ.
    [[nodiscard]] std::optional<nax::LinearFunction> build(const char* label) && {
        if (!ensure_py_len(coefficients_.size(), terms_.size(), label)) return std::nullopt;
        for (std::size_t k = 0; k < terms_.size(); ++k) terms_[k].coefficient = coefficients_[k];
        return nax::LinearFunction{std::move(terms_), constant_};
    }

private:
    std::vector<nax::LinearTerm> terms_;
    std::vector<double> coefficients_;
    double constant_ = 0.0;
};

}  // namespace

PyObject* model_add_constraint(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<6> bound(kAddConstraint);
        if (!bound.bind(args, nargs, kwnames)) return nullptr;
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        FlatFunction flat;
        char32_t sense = 0;
        double rhs = 0.0;
        std::optional<std::string> name;
        if (!flat.convert(bound) || !bound.convert(3, sense) || !bound.convert(4, rhs) || !bound.convert(5, name))
            return nullptr;
        auto function = std::move(flat).build("coefficients");
        if (!function) return nullptr;
        auto set = scalar_set(sense, rhs);
        if (!set) return nullptr;
        auto id = optimizer(self).add_constraint(std::move(*function), *set, std::move(name));
        if (!id) return to_py_runtime_error(std::move(id.error()));
        return PyLong_FromUnsignedLongLong(id->value);
    });
}

PyObject* model_add_constraints(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<6> bound(kAddConstraints);
        if (!bound.bind(args, nargs, kwnames)) return nullptr;
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        nax::LinearFunctionBatch functions;
        RaggedDoubles fs_coeffs;
        std::vector<char32_t> senses;
        std::vector<double> rhss;
        std::optional<nax::NameList> names;
        if (!bound.convert(0, BatchVariables{functions.terms, functions.ends}) || !bound.convert(1, fs_coeffs) ||
            !bound.convert(2, functions.constants) || !bound.convert(3, senses) || !bound.convert(4, rhss) ||
            !bound.convert(5, names))
            return nullptr;
        const std::size_t n = functions.size();
        if (!ensure_py_len(fs_coeffs.rows(), n, "constraint coefficient rows") ||
            !ensure_py_len(functions.constants.size(), n, "constraint constants") ||
            !ensure_py_len(senses.size(), n, "constraint senses") ||
            !ensure_py_len(rhss.size(), n, "constraint right-hand sides") ||
            (names && !ensure_py_len(names->size(), n, "constraint names")))
            return nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t begin = functions.begin_of(i);
            if (!ensure_py_len(fs_coeffs.row_size(i), functions.ends[i] - begin, "constraint coefficients"))
                return nullptr;
            const double* coefficients = fs_coeffs.values.data() + fs_coeffs.row_begin(i);
            for (std::size_t k = begin; k < functions.ends[i]; ++k) functions.terms[k].coefficient = *coefficients++;
        }
        fs_coeffs = {};  // copied into the terms; freed before the adapter builds its rows
        std::vector<nax::ScalarSetType> sets;
        sets.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto set = scalar_set(senses[i], rhss[i]);
            if (!set) return nullptr;
            sets.push_back(*set);
        }
        auto ids = optimizer(self).add_linear_constraints(std::move(functions), std::move(sets), std::move(names));
        if (!ids) return to_py_runtime_error(std::move(ids.error()));
        return id_list(*ids);
    });
}

PyObject* model_set_objective(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<4> bound(kSetObjective);
        if (!bound.bind(args, nargs, kwnames)) return nullptr;
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        FlatFunction flat;
        std::int32_t sense = 0;
        if (!flat.convert(bound) || !bound.convert(3, sense)) return nullptr;
        auto function = std::move(flat).build("objective coefficients");
        if (!function) return nullptr;
        const auto objective_sense = sense == 1 ? nax::ObjectiveSense::Maximize : nax::ObjectiveSense::Minimize;
        auto done = optimizer(self).set_objective(std::move(*function), objective_sense);
        if (!done) return to_py_runtime_error(std::move(done.error()));
        Py_RETURN_NONE;
    });
}

}  // namespace quorlix
