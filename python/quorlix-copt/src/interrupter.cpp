/*
 * Lets any thread stop a model's solve through a slot shared between the model and its Python
 * interrupter objects. The solving side calls aim before the solve and disarm after it, and a
 * request takes effect only in between. Two locks are at work: the slot's mutex orders aim, disarm
 * and interrupt, while the table from model to slot relies on the interpreter lock.
 */
#include "interrupter.hpp"

#include <new>
#include <unordered_map>
#include <utility>

#include "errors.hpp"
#include "heap_type.hpp"

namespace quorlix {

void SolveSlot::aim(COPT_Interrupt_fn* interrupt, copt_prob* prob) noexcept {
    std::lock_guard lock(mutex_);
    interrupt_ = interrupt;
    prob_ = prob;
    // Opens the slot for one request in the new solve, whatever happened in the last one.
    interrupted_ = false;
}

void SolveSlot::disarm() noexcept {
    // Waits for a request in progress, so once this returns no interrupter still uses the problem.
    std::lock_guard lock(mutex_);
    interrupt_ = nullptr;
    prob_ = nullptr;
}

void SolveSlot::interrupt() noexcept {
    std::lock_guard lock(mutex_);
    // A repeated request in the same solve ends here. Only prob_ is tested, so aim must be given a
    // function along with its problem.
    if (prob_ == nullptr || interrupted_) return;
    interrupted_ = true;
    // Called with the mutex held: disarm cannot finish, and the solving side cannot move on, while
    // the problem is in use here.
    interrupt_(prob_);
}

namespace {

// Touched with the interpreter lock only; never destroyed, like the classes.
std::unordered_map<const void*, std::shared_ptr<SolveSlot>>& slots() {
    static auto* table = new std::unordered_map<const void*, std::shared_ptr<SolveSlot>>();
    return *table;
}

struct InterrupterObject {
    PyObject_HEAD
    alignas(std::shared_ptr<SolveSlot>) unsigned char storage[sizeof(std::shared_ptr<SolveSlot>)];

    // Valid only after new_interrupter has constructed the pointer in the raw storage.
    std::shared_ptr<SolveSlot>& slot() { return *std::launder(reinterpret_cast<std::shared_ptr<SolveSlot>*>(storage)); }
};

InterrupterObject& as_interrupter(PyObject* self) { return *reinterpret_cast<InterrupterObject*>(self); }

// From any thread; the slot's mutex is held only for a few stores, never across Python code.
PyObject* interrupt(PyObject* self, PyObject*) noexcept {
    as_interrupter(self).slot()->interrupt();
    Py_RETURN_NONE;
}

// Any thread may release it: the slot is shared, not owned by a thread.
void interrupter_dealloc(PyObject* self) {
    // Destroyed by hand, as tp_free only returns the memory. If the model has already dropped the
    // slot and no other interrupter holds it, this frees it.
    as_interrupter(self).slot().~shared_ptr();
    PyTypeObject* type = Py_TYPE(self);
    auto free = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free(self);
    Py_DECREF(type);
}

PyMethodDef interrupter_methods[] = {
    {"interrupt", interrupt, METH_NOARGS,
     "interrupt($self)\n--\n\nAsks the model's running solve to stop and returns at once; nothing when none runs."},
    {nullptr, nullptr, 0, nullptr},
};

PyObject* refuse_new(PyTypeObject*, PyObject*, PyObject*) {
    // An object made by calling the class would hold raw bytes where the shared pointer belongs.
    PyErr_SetString(PyExc_TypeError, "Interrupter objects are made by Model.interrupter()");
    return nullptr;
}

PyType_Slot interrupter_slots[] = {
    {Py_tp_doc, const_cast<char*>("Stops the running solve of the model it came from; usable from any thread.")},
    {Py_tp_new, reinterpret_cast<void*>(refuse_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(interrupter_dealloc)},
    {Py_tp_methods, interrupter_methods},
    {0, nullptr},
};

PyType_Spec interrupter_spec = {
    .name = "Interrupter",
    .basicsize = static_cast<int>(sizeof(InterrupterObject)),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT,
    .slots = interrupter_slots,
};

PyTypeObject* interrupter_type() {
    static PyObject* type = nullptr;
    if (!type) type = create_builtins_type(&interrupter_spec);
    return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace

std::shared_ptr<SolveSlot> solve_slot_of(const void* model_key) {
    // Indexing inserts an empty pointer for a new key, which the next line fills. Should that
    // allocation throw, the empty entry remains and a later call fills it.
    std::shared_ptr<SolveSlot>& slot = slots()[model_key];
    if (!slot) slot = std::make_shared<SolveSlot>();
    return slot;
}

// Does nothing for a model without a slot. The key is an address, so a stale entry could be found
// by a later model placed at the same one.
void forget_solve_slot(const void* model_key) noexcept { slots().erase(model_key); }

PyObject* new_interrupter(std::shared_ptr<SolveSlot> slot) {
    PyTypeObject* type = interrupter_type();
    if (type == nullptr) return nullptr;
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* self = alloc(type, 0);
    if (!self) return nullptr;
    // Follows the allocation with no exit in between, because the deallocator destroys this
    // pointer unconditionally.
    new (as_interrupter(self).storage) std::shared_ptr<SolveSlot>(std::move(slot));
    return self;
}

}  // namespace quorlix
