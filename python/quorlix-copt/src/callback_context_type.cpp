/*
 * Gives a running solver callback a Python object through which to query and steer the search.
 * new_callback_context copies the native call into a fresh object and marks it valid, and
 * end_callback_context clears the mark, since Python code may keep the object longer than the call
 * lasts. Attributes enter through getter and methods through the Glue table; both lead to small
 * functions that pass usable() before they touch the native call, then turn its result or error
 * into a Python one. The class itself is built on the first call of callback_context_type.
 */
#include "callback_context_type.hpp"

#include <new>
#include <string>
#include <utility>

#include "access.hpp"
#include "constraint_terms.hpp"
#include "errors.hpp"
#include "float_list.hpp"
#include "heap_type.hpp"
#include "method_glue.hpp"
#include "native_object.hpp"
#include "solve_callback.hpp"

namespace quorlix {
namespace {

using nax::copt::CoptCallbackContext;
using Indices = std::optional<std::vector<std::uint64_t>>;

constexpr char kContextTypeName[] = "quorlix_copt::callback::CallbackContext";

// The native call and whether it is still under way.
struct ContextObject : NativeObject<CoptCallbackContext> {
    // Casts without a type check, so self must already be an object of this class.
    [[nodiscard]] static ContextObject& from(PyObject* self) { return *reinterpret_cast<ContextObject*>(self); }

    // Set by new_callback_context once the object exists and cleared by end_callback_context. It
    // is what separates a live call from an object that is merely still referenced.
    bool valid;
};

using Glue = MethodGlue<CoptCallbackContext, kContextTypeName, "CallbackContext">;

// "'mip_node' and 'mip_relaxation'" for the contexts in `allowed`.
std::string context_list(int allowed) {
    std::vector<std::string> names;
    // The names come out in the order of kCallbackContexts, whatever the order in which the mask
    // was put together.
    for (const auto& context : kCallbackContexts)
        if ((allowed & context.code) != 0) names.push_back(std::string("'") + context.name + "'");
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and", the earlier ones with a comma: for three names, i =
        // 1 gives ", " (2 != 3) and i = 2 gives " and " (3 == 3), so the text reads 'a', 'b' and
        // 'c'. One name gets no separator, an empty mask gives an empty text.
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

// The call is still under way and in one of the contexts `allowed` (a mask);
// else RuntimeError, and false.
bool usable(ContextObject& context, int allowed, const char* member) {
    // Must come first: the lines below read the native call, which may be used only while the
    // callback runs.
    if (!context.valid) {
        PyErr_SetString(PyExc_RuntimeError, "the callback context is no longer valid");
        return false;
    }
    const int current = context.value().context();
    // Context codes are single bits, so one bit in common with the mask is enough.
    if ((current & allowed) != 0) return true;
    // Subtracting one and masking removes the lowest set bit, so something remains only when two
    // or more were set: 6 & 5 = 4 gives "contexts", 4 & 3 = 0 gives "context".
    const bool several = (allowed & (allowed - 1)) != 0;
    const std::string message = std::string("CallbackContext.") + member + " is only available in the " +
                                context_list(allowed) + (several ? " contexts" : " context") + ", not in '" +
                                callback_context_name(current) + "'";
    raise_text(PyExc_RuntimeError, message);
    return false;
}

// The widest mask in use here. A call in a context outside these four is refused even by the
// members that take this mask.
constexpr int kAnyContext = COPT_CBCONTEXT_MIPRELAX | COPT_CBCONTEXT_MIPSOL | COPT_CBCONTEXT_MIPNODE |
                            COPT_CBCONTEXT_INCUMBENT;

// Shared path of the members that return one float per variable. The selection by ids happens in
// column_info, so float_list gets no ids and converts what came back in order; passing them again
// would index the selected values a second time.
PyObject* column_values(ContextObject& context, int allowed, const char* member, const char* info,
                        const Indices& ids) {
    if (!usable(context, allowed, member)) return nullptr;
    auto values = context.value().column_info(info, ids);
    if (!values) return raise_error(values.error());
    return float_list(*values);
}

// Shared path of the single-number attributes. A failed read becomes RuntimeError here, while
// column_values hands its error to raise_error.
PyObject* real_info(ContextObject& context, int allowed, const char* member, const char* info) {
    if (!usable(context, allowed, member)) return nullptr;
    auto value = context.value().real_info(info);
    if (!value) return to_py_runtime_error(std::move(value.error()));
    return PyFloat_FromDouble(*value);
}

// --- attributes ---------------------------------------------------------------------------------

PyObject* context_name(ContextObject& context) {
    if (!usable(context, kAnyContext, "context")) return nullptr;
    return PyUnicode_FromString(callback_context_name(context.value().context()));
}

PyObject* best_objective(ContextObject& context) {
    return real_info(context, kAnyContext, "best_objective", "BestObj");
}

PyObject* best_bound(ContextObject& context) { return real_info(context, kAnyContext, "best_bound", "BestBnd"); }

PyObject* has_incumbent(ContextObject& context) {
    if (!usable(context, kAnyContext, "has_incumbent")) return nullptr;
    auto value = context.value().int_info("HasIncumbent");
    if (!value) return to_py_runtime_error(std::move(value.error()));
    // Any nonzero answer counts as True.
    return PyBool_FromLong(*value != 0 ? 1 : 0);
}

PyObject* candidate_objective(ContextObject& context) {
    return real_info(context, COPT_CBCONTEXT_MIPSOL, "candidate_objective", "MipCandObj");
}

// The attribute's getter: the thread check and shared access of a method, then the read.
template <PyObject* (*Read)(ContextObject&)>
PyObject* getter(PyObject* self, void*) noexcept {
    // An exception leaving this noexcept function would end the process, and the reads build
    // strings that can throw, so the whole body runs inside guarded.
    return guarded([&]() -> PyObject* {
        // Kept in a local so that the access lasts until Read has returned.
        auto access = SharedAccess::take(ContextObject::from(self).access, kContextTypeName);
        if (!access) return nullptr;
        return Read(ContextObject::from(self));
    });
}

// The null setters make the attributes read-only: assigning to one raises AttributeError.
PyGetSetDef context_getset[] = {
    {"context", getter<context_name>, nullptr, "The name of the context of this call.", nullptr},
    {"best_objective", getter<best_objective>, nullptr, "The objective of the best solution found so far.", nullptr},
    {"best_bound", getter<best_bound>, nullptr, "The best bound on the objective found so far.", nullptr},
    {"has_incumbent", getter<has_incumbent>, nullptr, "Whether the search has an incumbent solution.", nullptr},
    {"candidate_objective", getter<candidate_objective>, nullptr,
     "The objective of the candidate solution (in 'mip_solution').", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// --- methods ------------------------------------------------------------------------------------

// None while there is no incumbent.
PyObject* incumbent(ContextObject& context, Indices var_ids) {
    if (!usable(context, kAnyContext, "incumbent()")) return nullptr;
    // Ids are checked before the search is asked for an incumbent, so a bad id is an error even
    // when there is none; in the other order the early None would hide it.
    if (var_ids) {
        if (auto in_range = context.value().check_variable_ids(*var_ids); !in_range) return raise_error(in_range.error());
    }
    // Settles the empty case before the values are read: zero gives None, so the "Incumbent" query
    // below runs only when there is a solution to read.
    auto has = context.value().int_info("HasIncumbent");
    if (!has) return to_py_runtime_error(std::move(has.error()));
    if (*has == 0) Py_RETURN_NONE;
    return column_values(context, kAnyContext, "incumbent()", "Incumbent", var_ids);
}

PyObject* candidate(ContextObject& context, Indices var_ids) {
    return column_values(context, COPT_CBCONTEXT_MIPSOL, "candidate()", "MipCandidate", var_ids);
}

PyObject* relaxation(ContextObject& context, Indices var_ids) {
    return column_values(context, COPT_CBCONTEXT_MIPRELAX, "relaxation()", "RelaxSolution", var_ids);
}

PyObject* add_lazy_constraint(ContextObject& context, TermVariables vars, std::vector<double> coeffs, char32_t sense,
                              double rhs) {
    if (!usable(context, COPT_CBCONTEXT_MIPSOL, "add_lazy_constraint()")) return nullptr;
    // The label starts the error text when the lists differ: two coefficients for three variables
    // give "coefficients has length 2, expected 3". The function and the set are both complete
    // before the native call, so a refused argument adds nothing to the search.
    auto function = linear_function(std::move(vars), coeffs, 0.0, "coefficients");
    if (!function) return nullptr;
    auto set = scalar_set(sense, rhs);
    if (!set) return nullptr;
    if (auto added = context.value().add_lazy_constraint(*function, *set); !added)
        return raise_error(added.error());
    Py_RETURN_NONE;
}

PyObject* set_solution(ContextObject& context, std::vector<std::uint64_t> var_ids, std::vector<double> values) {
    if (!usable(context, COPT_CBCONTEXT_MIPNODE | COPT_CBCONTEXT_MIPRELAX, "set_solution()")) return nullptr;
    auto objective = context.value().add_solution(var_ids, values);
    if (!objective) return raise_error(objective.error());
    // The result has two levels: the outer one tells whether the call failed, the inner one
    // whether there is an objective to report. An empty inner value becomes None, not an error.
    if (!*objective) Py_RETURN_NONE;
    return PyFloat_FromDouble(**objective);
}

PyObject* interrupt(ContextObject& context) {
    if (!usable(context, kAnyContext, "interrupt()")) return nullptr;
    if (auto done = context.value().interrupt(); !done) return to_py_runtime_error(std::move(done.error()));
    Py_RETURN_NONE;
}

PyMethodDef* context_methods() {
    using enum AccessKind;
    // Static because Python keeps pointers into this table for as long as the class exists. The
    // two methods that hand something to the search take exclusive access, the others shared.
    static PyMethodDef methods[] = {
        Glue::method<"incumbent", Shared, incumbent, "var_ids">(),
        Glue::method<"candidate", Shared, candidate, "var_ids">(),
        Glue::method<"relaxation", Shared, relaxation, "var_ids">(),
        Glue::method<"add_lazy_constraint", Exclusive, add_lazy_constraint, "vars", "coeffs", "sense", "rhs">(),
        Glue::method<"set_solution", Exclusive, set_solution, "var_ids", "values">(),
        Glue::method<"interrupt", Shared, interrupt>(),
        {nullptr, nullptr, 0, nullptr},
    };
    return methods;
}

// --- the class ----------------------------------------------------------------------------------

PyObject* refuse_new(PyTypeObject*, PyObject*, PyObject*) {
    // Python code cannot construct the class, as such an object would have no native call behind
    // it; new_callback_context goes through wrap_native instead.
    PyErr_SetString(PyExc_TypeError, "CallbackContext objects are made for the callback of Model.set_callback()");
    return nullptr;
}

// The native call is plain data, so the object may go on any thread.
void context_dealloc(PyObject* self) {
    // The native value is destroyed by hand, because tp_free only returns the memory.
    ContextObject::from(self).value().~CoptCallbackContext();
    // Fetched before the memory goes, as self cannot be read afterwards. An instance of a heap
    // type owns a reference to its class, which is given up last because that may free the class.
    PyTypeObject* type = Py_TYPE(self);
    auto free = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free(self);
    Py_DECREF(type);
}

// Not const: callback_context_type writes the method table into it.
PyType_Slot context_slots[] = {
    {Py_tp_doc, const_cast<char*>("What a Model's callback receives: the search in one context, for one call.")},
    {Py_tp_new, reinterpret_cast<void*>(refuse_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(context_dealloc)},
    {Py_tp_getset, context_getset},
    {Py_tp_methods, nullptr},  // context_methods(), filled in when the class is made
    {0, nullptr},
};

PyType_Spec context_spec = {
    .name = "CallbackContext",
    .basicsize = static_cast<int>(sizeof(ContextObject)),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT,
    .slots = context_slots,
};

}  // namespace

PyObject* callback_context_type() {
    static PyObject* type = nullptr;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!type) {
        // Has to precede create_builtins_type, which gets the spec that points to these slots; a
        // null method table would leave the class without its methods.
        for (PyType_Slot& slot : context_slots)
            if (slot.slot == Py_tp_methods) slot.pfunc = context_methods();
        type = create_builtins_type(&context_spec);
    }
    return type;
}

PyObject* new_callback_context(const CoptCallbackContext& call) {
    auto* type = reinterpret_cast<PyTypeObject*>(callback_context_type());
    if (!type) return nullptr;
    PyObject* self = wrap_native(type, CoptCallbackContext(call));
    // Set before the object is handed out, so no Python code sees it unset on a new object.
    if (self) ContextObject::from(self).valid = true;
    return self;
}

// Clears the flag and nothing else: the caller's reference stays its own to release, and the
// native copy lives until the object is deallocated.
void end_callback_context(PyObject* context) noexcept { ContextObject::from(context).valid = false; }

}  // namespace quorlix
