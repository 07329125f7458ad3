// Building the module's heap types.
#pragma once

#include "py.hpp"

namespace quorlix {

// PyType_FromSpec for a spec with a bare name, then `__module__` set to
// "builtins" (a bare name leaves the type without one); nullptr on failure.
[[nodiscard]] PyObject* create_builtins_type(PyType_Spec* spec);

}  // namespace quorlix
