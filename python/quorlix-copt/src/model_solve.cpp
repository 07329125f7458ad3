// Model.update, optimize, get_var_value, get_objective_value and set_optimizer_attr.
#include <cstring>

#include "binder.hpp"
#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix {
namespace {

constexpr const char* kGetVarValueNames[] = {"var_id"};
constexpr Signature kGetVarValue{"Model.get_var_value()", kGetVarValueNames, 1};

constexpr const char* kSetOptimizerAttrNames[] = {"attr", "value"};
constexpr Signature kSetOptimizerAttr{"Model.set_optimizer_attr()", kSetOptimizerAttrNames, 2};

PyObject* optional_float(std::optional<double> value) {
    if (!value) Py_RETURN_NONE;
    return PyFloat_FromDouble(*value);
}

bool has_utf8(PyObject* text, const char* expected) {
    if (!text || !PyUnicode_Check(text)) return false;
    const char* data = PyUnicode_AsUTF8AndSize(text, nullptr);
    if (!data) {
        PyErr_Clear();
        return false;
    }
    return std::strcmp(data, expected) == 0;
}

// numpy.bool_ (numpy 1) or numpy.bool (numpy 2), recognised without importing numpy.
bool is_numpy_bool(PyObject* object) {
    Ref name(PyType_GetName(Py_TYPE(object)));
    if (!name) {
        PyErr_Clear();
        return false;
    }
    if (!has_utf8(name.get(), "bool_") && !has_utf8(name.get(), "bool")) return false;
    Ref module(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__module__"));
    if (!module) {
        PyErr_Clear();
        return false;
    }
    return has_utf8(module.get(), "numpy");
}

// Drops the error of a failed try. An exception that is not an Exception (a
// KeyboardInterrupt, a SystemExit) is no verdict on the value: it stays raised.
bool drop_try_error() {
    if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_Exception)) return false;
    PyErr_Clear();
    return true;
}

// Booleans first, then 64-bit integers, then floats; the first kind that takes
// the object decides the parameter's setter. The failed tries' errors are dropped.
std::optional<nax::AttrValue> attr_value(PyObject* value) {
    if (value == Py_True || value == Py_False) return nax::AttrValue{value == Py_True};
    if (is_numpy_bool(value)) {
        Ref truth(PyObject_CallMethod(value, "__bool__", nullptr));
        if (truth && PyBool_Check(truth.get())) return nax::AttrValue{truth.get() == Py_True};
        if (!drop_try_error()) return std::nullopt;
    }
    const long long integer = PyLong_AsLongLong(value);
    if (!(integer == -1 && PyErr_Occurred())) return nax::AttrValue{static_cast<std::int64_t>(integer)};
    if (!drop_try_error()) return std::nullopt;
    const double real = PyFloat_AsDouble(value);
    if (!(real == -1.0 && PyErr_Occurred())) return nax::AttrValue{real};
    if (!drop_try_error()) return std::nullopt;
    PyErr_SetString(PyExc_TypeError, "COPT parameter value must be bool, int, or float");
    return std::nullopt;
}

nax::OptimizerAttr optimizer_attr(std::string text) {
    if (text == "Silent") return nax::SilentAttr{};
    if (text == "TimeLimit") return nax::TimeLimitAttr{};
    return nax::RawAttr{std::move(text)};
}

}  // namespace

PyObject* model_update(PyObject* self, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        auto done = optimizer(self).update();
        if (!done) return to_py_runtime_error(std::move(done.error()));
        Py_RETURN_NONE;
    });
}

PyObject* model_optimize(PyObject* self, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        // The interpreter lock stays held for the whole solve.
        auto code = optimizer(self).optimize();
        if (!code) return to_py_runtime_error(std::move(code.error()));
        return PyLong_FromUnsignedLong(*code);
    });
}

PyObject* model_get_var_value(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<1> bound(kGetVarValue);
        // One positional argument, the call of a read-out loop, cannot fail to
        // bind and is held by the caller for the call: it is used as it is.
        PyObject* var_id = nargs == 1 && !kwnames ? args[0] : nullptr;
        if (!var_id) {
            if (!bound.bind(args, nargs, kwnames)) return nullptr;
            var_id = bound[0];
        }
        auto access = shared_access(self);
        if (!access) return nullptr;
        std::uint64_t index = 0;
        if (!convert_parameter(kGetVarValueNames[0], var_id, index)) return nullptr;
        return optional_float(optimizer(self).get_var_value(index));
    });
}

PyObject* model_get_objective_value(PyObject* self, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        auto access = shared_access(self);
        if (!access) return nullptr;
        return optional_float(optimizer(self).get_objective_value());
    });
}

PyObject* model_set_optimizer_attr(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<2> bound(kSetOptimizerAttr);
        if (!bound.bind(args, nargs, kwnames)) return nullptr;
        auto access = exclusive_access(self);
        if (!access) return nullptr;
        std::string attr;
        if (!bound.convert(0, attr)) return nullptr;
        auto value = attr_value(bound[1]);  // this method's own conversion: no note
        if (!value) return nullptr;
        auto done = optimizer(self).set_optimizer_attr(optimizer_attr(std::move(attr)), *value);
        if (!done) return to_py_runtime_error(std::move(done.error()));
        Py_RETURN_NONE;
    });
}

}  // namespace quorlix
