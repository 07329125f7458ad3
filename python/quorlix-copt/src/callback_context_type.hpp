// The class CallbackContext: what a Model's callback receives, one object per
// call, usable only during that call (afterwards each method and attribute
// raises RuntimeError "the callback context is no longer valid"). It is not
// among the module's names: only the callback gets its objects. Its methods
// follow Model's (binding, thread check, access) and check the context: a
// method of another context raises RuntimeError naming the one it belongs to.
#pragma once

#include "nax/copt/callback_context.hpp"
#include "py.hpp"

namespace quorlix {

// The class, created once per process by the module's exec step; nullptr with the error set on failure.
[[nodiscard]] PyObject* callback_context_type();

// A new context object for one call of the callback, bound to the calling
// thread; nullptr with the error set on failure.
[[nodiscard]] PyObject* new_callback_context(const nax::copt::CoptCallbackContext& call);
// After the call: the object refuses everything from now on.
void end_callback_context(PyObject* context) noexcept;

}  // namespace quorlix
