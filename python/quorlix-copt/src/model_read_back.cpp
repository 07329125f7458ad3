// Model's reads of what the model holds: names, bounds, types, objective and
// matrix coefficients, rows, and the objective's sense and constant.
//
// Every list getter refuses an id past the end before anything else (the
// adapter's check, IndexError), as do the single ones; None means every
// variable (constraint) in id order. Each asks COPT at every call: nothing of
// the model is kept here. A library without the entry point raises the
// "does not provide" RuntimeError.
#include <cmath>

#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

using Indices = std::optional<std::vector<std::uint64_t>>;

// A new list of what `make` returns (a new reference or nullptr) for each item.
template <class Items, class Make>
PyObject* list_of(const Items& items, Make&& make) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(items.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = make(items[i]);
        if (!item) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

PyObject* float_of(double value) { return PyFloat_FromDouble(value); }

PyObject* index_of(std::uint64_t value) { return PyLong_FromUnsignedLongLong(value); }

// Names are UTF-8 as the module hands them to COPT; bytes that are not read as U+FFFD.
PyObject* text_of(const std::string& text) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

PyObject* type_of(char type) { return PyUnicode_FromOrdinal(static_cast<unsigned char>(type)); }

// (lbs, ubs) of two float lists.
PyObject* pair_of(const CoptOptimizer::BoundLists& bounds) {
    Ref lower(list_of(bounds.lower, float_of));
    if (!lower) return nullptr;
    Ref upper(list_of(bounds.upper, float_of));
    if (!upper) return nullptr;
    return PyTuple_Pack(2, lower.get(), upper.get());
}

// The list a getter read, or its error raised.
template <class Value, class Make>
PyObject* answer(nax::OpResult<std::vector<Value>> read, Make&& make) {
    if (!read) return raise_error(read.error());
    return list_of(*read, make);
}

// The one name of a list read for a single id.
PyObject* single_name(nax::OpResult<std::vector<std::string>> read) {
    if (!read) return raise_error(read.error());
    return text_of(read->front());
}

PyObject* get_var_names(CoptOptimizer& optimizer, Indices var_ids) {
    return answer(optimizer.variable_names(var_ids), text_of);
}

PyObject* get_var_name(CoptOptimizer& optimizer, Index var_id) {
    return single_name(optimizer.variable_names(std::vector<std::uint64_t>{var_id}));
}

PyObject* get_constraint_names(CoptOptimizer& optimizer, Indices con_ids) {
    return answer(optimizer.constraint_names(con_ids), text_of);
}

PyObject* get_constraint_name(CoptOptimizer& optimizer, Index con_id) {
    return single_name(optimizer.constraint_names(std::vector<std::uint64_t>{con_id}));
}

PyObject* get_var_bounds(CoptOptimizer& optimizer, Indices var_ids) {
    auto bounds = optimizer.variable_bounds(var_ids);
    if (!bounds) return raise_error(bounds.error());
    return pair_of(*bounds);
}

PyObject* get_constraint_bounds(CoptOptimizer& optimizer, Indices con_ids) {
    auto bounds = optimizer.constraint_bounds(con_ids);
    if (!bounds) return raise_error(bounds.error());
    return pair_of(*bounds);
}

PyObject* get_var_types(CoptOptimizer& optimizer, Indices var_ids) {
    return answer(optimizer.variable_types(var_ids), type_of);
}

PyObject* get_objective_coefficients(CoptOptimizer& optimizer, Indices var_ids) {
    return answer(optimizer.objective_coefficients(var_ids), float_of);
}

PyObject* get_coefficient(CoptOptimizer& optimizer, Index con_id, Index var_id) {
    auto value = optimizer.coefficient(con_id, var_id);
    if (!value) return raise_error(value.error());
    return PyFloat_FromDouble(*value);
}

PyObject* get_row(CoptOptimizer& optimizer, Index con_id) {
    auto row = optimizer.row(con_id);
    if (!row) return raise_error(row.error());
    Ref vars(list_of(row->vars, index_of));
    if (!vars) return nullptr;
    Ref coefficients(list_of(row->coefficients, float_of));
    if (!coefficients) return nullptr;
    return PyTuple_Pack(2, vars.get(), coefficients.get());
}

PyObject* get_objective_sense(CoptOptimizer& optimizer) {
    auto maximizes = optimizer.objective_maximizes();
    if (!maximizes) return to_py_runtime_error(std::move(maximizes.error()));
    return PyLong_FromLong(*maximizes ? 1 : 0);
}

PyObject* get_objective_constant(CoptOptimizer& optimizer) {
    auto constant = optimizer.objective_constant();
    if (!constant) return to_py_runtime_error(std::move(constant.error()));
    return PyFloat_FromDouble(*constant);
}

}  // namespace

std::span<const PyMethodDef> read_back_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"get_var_names", Shared, get_var_names, "var_ids">(),
        Glue::method<"get_var_name", Shared, get_var_name, "var_id">(),
        Glue::method<"get_constraint_names", Shared, get_constraint_names, "con_ids">(),
        Glue::method<"get_constraint_name", Shared, get_constraint_name, "con_id">(),
        Glue::method<"get_var_bounds", Shared, get_var_bounds, "var_ids">(),
        Glue::method<"get_var_types", Shared, get_var_types, "var_ids">(),
        Glue::method<"get_constraint_bounds", Shared, get_constraint_bounds, "con_ids">(),
        Glue::method<"get_objective_coefficients", Shared, get_objective_coefficients, "var_ids">(),
        Glue::method<"get_coefficient", Shared, get_coefficient, "con_id", "var_id">(),
        Glue::method<"get_row", Shared, get_row, "con_id">(),
        Glue::method<"get_objective_sense", Shared, get_objective_sense>(),
        Glue::method<"get_objective_constant", Shared, get_objective_constant>(),
    };
    return methods;
}

}  // namespace quorlix::model
