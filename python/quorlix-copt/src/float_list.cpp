/*
 * Builds the list item by item; ids {2, 0} give the third value, then the first, and repeated ids
 * repeat the value.
 */
#include "float_list.hpp"

namespace quorlix {

PyObject* float_list(std::span<const double> values, const std::optional<std::vector<std::uint64_t>>& ids) {
    const std::size_t n = ids ? ids->size() : values.size();
    Ref list(PyList_New(static_cast<Py_ssize_t>(n)));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* item = PyFloat_FromDouble(values[ids ? (*ids)[i] : i]);
        if (!item) return nullptr;
        // Takes over the reference to item. On an early return, Ref drops the partly filled list
        // together with its items.
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

}  // namespace quorlix
