// Model.update, optimize, interrupter, get_var_value, get_objective_value and set_optimizer_attr.
#include <cstring>
#include <memory>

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

PyObject* optimize(CoptOptimizer& optimizer) {
    const std::shared_ptr<SolveSlot> slot = solve_slot_of(&optimizer);
    SigintForwarder forwarder;
    // A Ctrl-C that came before the call raises here, and nothing is solved.
    if (forwarder.install() < 0) return nullptr;
    // The optimizer stays where it is for its problem's life: it ties the log's lines to the solve.
    void* log_key = &optimizer;
    optimizer.route_log(log_line_to_python, log_key);
    ReleasedSolve solve(forwarder, *slot, log_key);
    auto code = optimizer.optimize(&solve);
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
    };
    return methods;
}

}  // namespace quorlix::model
