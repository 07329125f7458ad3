/*
 * Defines the Python class that holds a shared native environment, and reads such an object back
 * when it is passed as an argument. env_new binds the optional library path, obtains the
 * environment and wraps it; from_python goes the other way and places a further handle to that
 * environment in the caller's EnvArgument. Both directions agree on EnvObject as the memory
 * layout.
 */
#include "env_type.hpp"

#include "binder.hpp"
#include "errors.hpp"
#include "library.hpp"
#include "native_object.hpp"
#include "heap_type.hpp"

namespace quorlix {
namespace {

using EnvObject = NativeObject<nax::copt::SharedCoptEnv>;

constexpr const char* kNewNames[] = {"dll_path"};
constexpr Signature kNew{"Env.__new__()", kNewNames, 0};

PyObject* env_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&]() -> PyObject* {
        BoundArgs<1> bound(kNew);
        if (!bound.bind(args, kwargs)) return nullptr;
        std::optional<std::string> dll_path;
        if (!bound.convert(0, OptionalPathText{dll_path})) return nullptr;
        nax::copt::SharedCoptEnv env = new_shared_env(dll_path);
        if (!env) return nullptr;
        return wrap_native(type, std::move(env));
    });
}

PyType_Slot env_slots[] = {
    {Py_tp_doc, const_cast<char*>("Env(dll_path=None)\n--\n\nPython owner for a reusable native COPT environment.")},
    {Py_tp_new, reinterpret_cast<void*>(env_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc_native<nax::copt::SharedCoptEnv, kEnvTypeName>)},
    {Py_tp_traverse, reinterpret_cast<void*>(traverse_native)},
    {0, nullptr},
};

// Py_TPFLAGS_HAVE_GC requires the traverse slot above, so the two have to stay together.
PyType_Spec env_spec = {
    .name = "Env",
    .basicsize = static_cast<int>(sizeof(EnvObject)),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .slots = env_slots,
};

}  // namespace

PyObject* env_type() {
    static PyObject* type = nullptr;
    // Stays null after a failure, which makes the next call try again.
    if (!type) type = create_builtins_type(&env_spec);
    return type;
}

bool from_python(PyObject* object, EnvArgument& out) {
    // Success with out.handle left empty, which is how the caller tells that no environment was
    // given.
    if (!object || object == Py_None) return true;
    PyObject* type = env_type();
    if (!type) return false;
    // Comes before EnvObject::from, which would otherwise read a foreign object's memory as an
    // environment.
    if (!PyObject_TypeCheck(object, reinterpret_cast<PyTypeObject*>(type))) return raise_not_instance(object, "Env");
    auto& env = EnvObject::from(object);
    // Held until the function returns, so the handle is taken while the access still lasts.
    auto access = SharedAccess::take(env.access, kEnvTypeName);
    if (!access) return false;
    out.handle.emplace(env.value());
    return true;
}

}  // namespace quorlix
