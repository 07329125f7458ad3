// Model.compute_iis and the IIS object it returns: four read-only lists of ids
// (var_lower, var_upper, con_lower, con_upper), the bounds and constraint
// sides of an irreducible infeasible subsystem.
//
// compute_iis needs exclusive access (COPT keeps the IIS in the problem) and
// keeps the last solution, as writing does: the model itself is not changed.
#include <cstddef>

#include "errors.hpp"
#include "heap_type.hpp"
#include "model_type.hpp"
// After Python.h (model_type.hpp), which it needs.
#include <structmember.h>

namespace quorlix::model {
namespace {

struct IisObject {
    PyObject_HEAD
    PyObject* var_lower;
    PyObject* var_upper;
    PyObject* con_lower;
    PyObject* con_upper;
};

IisObject& as_iis(PyObject* self) { return *reinterpret_cast<IisObject*>(self); }

// A user may put the object into one of its own lists, so the lists are visited and cleared.
int iis_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    IisObject& iis = as_iis(self);
    Py_VISIT(iis.var_lower);
    Py_VISIT(iis.var_upper);
    Py_VISIT(iis.con_lower);
    Py_VISIT(iis.con_upper);
    return 0;
}

int iis_clear(PyObject* self) {
    IisObject& iis = as_iis(self);
    Py_CLEAR(iis.var_lower);
    Py_CLEAR(iis.var_upper);
    Py_CLEAR(iis.con_lower);
    Py_CLEAR(iis.con_upper);
    return 0;
}

void iis_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    iis_clear(self);
    PyTypeObject* type = Py_TYPE(self);
    auto free = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free(self);
    Py_DECREF(type);
}

PyObject* iis_repr(PyObject* self) {
    IisObject& iis = as_iis(self);
    return PyUnicode_FromFormat("IIS(var_lower=%R, var_upper=%R, con_lower=%R, con_upper=%R)", iis.var_lower,
                                iis.var_upper, iis.con_lower, iis.con_upper);
}

PyObject* refuse_new(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "IIS objects are made by Model.compute_iis()");
    return nullptr;
}

PyMemberDef iis_members[] = {
    {"var_lower", T_OBJECT_EX, offsetof(IisObject, var_lower), READONLY,
     "Ids of the variables whose lower bound belongs to the IIS, in id order."},
    {"var_upper", T_OBJECT_EX, offsetof(IisObject, var_upper), READONLY,
     "Ids of the variables whose upper bound belongs to the IIS, in id order."},
    {"con_lower", T_OBJECT_EX, offsetof(IisObject, con_lower), READONLY,
     "Ids of the constraints whose lower side belongs to the IIS, in id order."},
    {"con_upper", T_OBJECT_EX, offsetof(IisObject, con_upper), READONLY,
     "Ids of the constraints whose upper side belongs to the IIS, in id order."},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot iis_slots[] = {
    {Py_tp_doc, const_cast<char*>("An irreducible infeasible subsystem of a model (Model.compute_iis()).")},
    {Py_tp_new, reinterpret_cast<void*>(refuse_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(iis_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(iis_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(iis_clear)},
    {Py_tp_repr, reinterpret_cast<void*>(iis_repr)},
    {Py_tp_members, iis_members},
    {0, nullptr},
};

PyType_Spec iis_spec = {
    .name = "IIS",
    .basicsize = static_cast<int>(sizeof(IisObject)),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .slots = iis_slots,
};

// Made once and kept for the life of the process, like the other classes.
PyTypeObject* iis_type() {
    static PyObject* type = nullptr;
    if (!type) type = create_builtins_type(&iis_spec);
    return reinterpret_cast<PyTypeObject*>(type);
}

PyObject* id_list(const std::vector<std::uint64_t>& ids) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(ids.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        PyObject* item = PyLong_FromUnsignedLongLong(ids[i]);
        if (!item) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

PyObject* new_iis(const nax::copt::IisMembers& members) {
    Ref lists[] = {Ref(id_list(members.var_lower)), Ref(id_list(members.var_upper)), Ref(id_list(members.con_lower)),
                   Ref(id_list(members.con_upper))};
    for (const Ref& list : lists)
        if (!list) return nullptr;
    PyTypeObject* type = iis_type();
    if (type == nullptr) return nullptr;
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* self = alloc(type, 0);
    if (!self) return nullptr;
    IisObject& iis = as_iis(self);
    iis.var_lower = lists[0].release();
    iis.var_upper = lists[1].release();
    iis.con_lower = lists[2].release();
    iis.con_upper = lists[3].release();
    return self;
}

PyObject* compute_iis(CoptOptimizer& optimizer) {
    auto members = optimizer.compute_iis();
    if (!members) return to_py_runtime_error(std::move(members.error()));
    return new_iis(*members);
}

}  // namespace

std::span<const PyMethodDef> iis_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"compute_iis", Exclusive, compute_iis>(),
    };
    return methods;
}

}  // namespace quorlix::model
