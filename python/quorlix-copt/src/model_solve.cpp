// Model.update, optimize, interrupter, get_var_value, get_objective_value, the
// parameters (set_optimizer_attr, get_optimizer_attr, get_param_info),
// set_log_callback and set_log_file.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <variant>

#include "errors.hpp"
#include "interrupter.hpp"
#include "model_type.hpp"
#include "solve_control.hpp"

namespace quorlix::model {
namespace {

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

PyObject* update(CoptOptimizer& optimizer) {
    auto done = optimizer.update();
    if (!done) return to_py_runtime_error(std::move(done.error()));
    Py_RETURN_NONE;
}

// COPT_Solve with the interpreter released and, where it can be, Ctrl-C and
// the model's interrupters forwarded to COPT_Interrupt for the length of the call.
class ReleasedSolve final : public nax::copt::SolveRunner {
public:
    ReleasedSolve(SigintForwarder& forwarder, SolveSlot& slot, const void* log_key)
        : forwarder_(forwarder), slot_(slot), log_key_(log_key) {}
    int run(const nax::copt::CoptApi& api, copt_prob* prob) noexcept override {
        forwarder_.aim(api, prob);
        if (api.COPT_Interrupt != nullptr) slot_.aim(api.COPT_Interrupt, prob);
        const int code = solve_released(api, prob, log_key_);
        slot_.disarm();
        forwarder_.disarm();
        return code;
    }

private:
    SigintForwarder& forwarder_;
    SolveSlot& slot_;
    const void* log_key_;
};

PyObject* optimize(ModelObject& model) {
    CoptOptimizer& optimizer = model.value();
    const std::shared_ptr<SolveSlot> slot = solve_slot_of(&optimizer);
    SigintForwarder forwarder;
    // A Ctrl-C that came before the call raises here, and nothing is solved.
    if (forwarder.install() < 0) return nullptr;
    void* log_key = &model.log;
    optimizer.route_log(log_line_to_python, log_key);
    ReleasedSolve solve(forwarder, *slot, log_key);
    model.callback.raised.clear();
    auto code = optimizer.optimize(&solve);
    // The callback's first exception, with the outcome cached; a Ctrl-C at the interpreter's next check.
    if (model.callback.raised) {
        forwarder.keep_pending();
        return model.callback.raised.raise();
    }
    if (!code) {
        to_py_runtime_error(std::move(code.error()));
        forwarder.keep_pending();  // the error is raised; the Ctrl-C at the interpreter's next check
        return nullptr;
    }
    // The outcome is cached first, so a caller that catches KeyboardInterrupt can read it.
    if (forwarder.deliver() < 0) return nullptr;
    return PyLong_FromUnsignedLong(*code);
}

// An object that stops this model's running solve from any thread.
PyObject* interrupter(CoptOptimizer& optimizer) {
    if (auto entry = optimizer.interrupt_entry(); !entry) return to_py_runtime_error(std::move(entry.error()));
    return new_interrupter(solve_slot_of(&optimizer));
}

PyObject* get_var_value(CoptOptimizer& optimizer, Index var_id) {
    return optional_float(optimizer.get_var_value(var_id));
}

PyObject* get_objective_value(CoptOptimizer& optimizer) { return optional_float(optimizer.get_objective_value()); }

PyObject* set_optimizer_attr(CoptOptimizer& optimizer, std::string attr, PyObject* value) {
    auto converted = attr_value(value);  // this method's own conversion: no note
    if (!converted) return nullptr;
    auto done = optimizer.set_optimizer_attr(optimizer_attr(std::move(attr)), *converted);
    if (!done) return to_py_runtime_error(std::move(done.error()));
    Py_RETURN_NONE;
}

// Checked first, so that a refused call keeps the callback there was.
PyObject* set_log_callback(ModelObject& model, PyObject* fn) {
    if (fn != Py_None && !PyCallable_Check(fn)) {
        Ref name(PyType_GetQualName(Py_TYPE(fn)));
        if (name) PyErr_Format(PyExc_TypeError, "log callback must be callable or None, not '%U'", name.get());
        return nullptr;
    }
    if (fn != Py_None) {
        if (auto routable = model.value().check_log_callback(); !routable)
            return to_py_runtime_error(std::move(routable.error()));
    }
    PyObject* previous = std::exchange(model.log.callback, fn == Py_None ? nullptr : Py_NewRef(fn));
    Py_XDECREF(previous);  // last: its release may run Python code
    Py_RETURN_NONE;
}

PyObject* set_log_file(CoptOptimizer& optimizer, PathOrNone path) {
    if (auto done = optimizer.set_log_file(path.text); !done) return raise_error(done.error());
    Py_RETURN_NONE;
}

// A parameter's value as Python holds it: bool, int or float by its kind.
PyObject* py_attr_value(const nax::AttrValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) return PyBool_FromLong(*flag ? 1 : 0);
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) return PyLong_FromLongLong(*integer);
    return PyFloat_FromDouble(std::get<double>(value));
}

PyObject* get_optimizer_attr(CoptOptimizer& optimizer, std::string attr) {
    auto value = optimizer.get_optimizer_attr(optimizer_attr(std::move(attr)));
    if (!value) return to_py_runtime_error(std::move(value.error()));
    return py_attr_value(*value);
}

// {"kind": "int" | "float" | "bool", "value": ..., "default": ..., "min": ..., "max": ...}
PyObject* get_param_info(CoptOptimizer& optimizer, std::string attr) {
    auto info = optimizer.get_param_info(optimizer_attr(std::move(attr)));
    if (!info) return to_py_runtime_error(std::move(info.error()));
    static constexpr const char* kKinds[] = {"bool", "int", "float"};
    Ref result(PyDict_New());
    if (!result) return nullptr;
    Ref kind(PyUnicode_FromString(kKinds[info->value.index()]));
    if (!kind || PyDict_SetItemString(result.get(), "kind", kind.get()) < 0) return nullptr;
    const std::pair<const char*, const nax::AttrValue*> fields[] = {
        {"value", &info->value}, {"default", &info->default_value}, {"min", &info->minimum}, {"max", &info->maximum}};
    for (const auto& [key, field] : fields) {
        Ref item(py_attr_value(*field));
        if (!item || PyDict_SetItemString(result.get(), key, item.get()) < 0) return nullptr;
    }
    return result.release();
}

}  // namespace

std::span<const PyMethodDef> solve_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"update", Exclusive, update>(),
        Glue::method<"optimize", Exclusive, optimize>(),
        Glue::method<"interrupter", Shared, interrupter>(),
        Glue::method<"get_var_value", Shared, get_var_value, "var_id">(),
        Glue::method<"get_objective_value", Shared, get_objective_value>(),
        Glue::method<"set_optimizer_attr", Exclusive, set_optimizer_attr, "attr", "value">(),
        Glue::method<"set_log_callback", Exclusive, set_log_callback, "fn">(),
        Glue::method<"set_log_file", Exclusive, set_log_file, "path">(),
        Glue::method<"get_optimizer_attr", Shared, get_optimizer_attr, "attr">(),
        Glue::method<"get_param_info", Shared, get_param_info, "attr">(),
    };
    return methods;
}

}  // namespace quorlix::model
