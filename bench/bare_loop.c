/* The conversion baseline: the least a limited-API extension can do to turn a list
 * into a native array. Each function walks an exact list (or tuple) by index,
 * converts every item with the interpreter's own converter, checks it, and stores it
 * into an array allocated once; it returns the number of items converted.
 *
 *     bare_loop.floats([0.5, 1.0])    -> 2     PyList_GetItem + PyFloat_AsDouble
 *     bare_loop.indices([3, 4, 5])    -> 3     PyList_GetItem + PyLong_AsUnsignedLongLong
 *     bare_loop.buffer_copy(memview)  -> bytes copied, PyObject_GetBuffer + memcpy
 *
 * and the least a query method can cost: value_at(i) takes its index the way the
 * module's methods do (METH_FASTCALL | METH_KEYWORDS) and returns a stored float.
 *
 *     bare_loop.value_at(3)           -> 3.5
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdlib.h>
#include <string.h>

typedef int (*convert_item_fn)(PyObject* item, void* out, Py_ssize_t i);

/* Keeps the compiler from dropping stores into an array that is freed unread. */
static void keep(void* out) {
    __asm__ volatile("" : : "r"(out) : "memory");
}

static int convert_float(PyObject* item, void* out, Py_ssize_t i) {
    double value = PyFloat_AsDouble(item);
    if (value == -1.0 && PyErr_Occurred()) return -1;
    ((double*)out)[i] = value;
    return 0;
}

static int convert_index(PyObject* item, void* out, Py_ssize_t i) {
    unsigned long long value = PyLong_AsUnsignedLongLong(item);
    if (value == (unsigned long long)-1 && PyErr_Occurred()) return -1;
    ((unsigned long long*)out)[i] = value;
    return 0;
}

/* Item access of a list or a tuple; anything else is refused. */
static PyObject* convert_sequence(PyObject* seq, size_t item_size, convert_item_fn convert) {
    int is_list = PyList_Check(seq);
    if (!is_list && !PyTuple_Check(seq)) {
        PyErr_SetString(PyExc_TypeError, "expected a list or a tuple");
        return NULL;
    }
    Py_ssize_t n = is_list ? PyList_Size(seq) : PyTuple_Size(seq);
    void* out = malloc(n > 0 ? (size_t)n * item_size : 1);
    if (out == NULL) return PyErr_NoMemory();
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = is_list ? PyList_GetItem(seq, i) : PyTuple_GetItem(seq, i);
        if (item == NULL || convert(item, out, i) < 0) {
            free(out);
            return NULL;
        }
    }
    keep(out);
    free(out);
    return PyLong_FromSsize_t(n);
}

static PyObject* floats(PyObject* module, PyObject* seq) {
    (void)module;
    return convert_sequence(seq, sizeof(double), convert_float);
}

static PyObject* indices(PyObject* module, PyObject* seq) {
    (void)module;
    return convert_sequence(seq, sizeof(unsigned long long), convert_index);
}

static PyObject* buffer_copy(PyObject* module, PyObject* obj) {
    (void)module;
    Py_buffer view;
    if (PyObject_GetBuffer(obj, &view, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0) return NULL;
    void* out = malloc(view.len > 0 ? (size_t)view.len : 1);
    if (out == NULL) {
        PyBuffer_Release(&view);
        return PyErr_NoMemory();
    }
    memcpy(out, view.buf, (size_t)view.len);
    keep(out);
    free(out);
    Py_ssize_t copied = view.len;
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(copied);
}

static const double stored_values[16] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5,
                                          8.5, 9.5, 10.5, 11.5, 12.5, 13.5, 14.5, 15.5};

static PyObject* value_at(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    (void)module;
    if (nargs != 1 || kwnames != NULL) {
        PyErr_SetString(PyExc_TypeError, "value_at() takes exactly one positional argument");
        return NULL;
    }
    unsigned long long i = PyLong_AsUnsignedLongLong(args[0]);
    if (i == (unsigned long long)-1 && PyErr_Occurred()) return NULL;
    return PyFloat_FromDouble(stored_values[i & 15]);
}

static PyMethodDef bare_loop_methods[] = {
    {"floats", floats, METH_O, "floats(seq)\n--\n\nConverts every item with PyFloat_AsDouble."},
    {"indices", indices, METH_O, "indices(seq)\n--\n\nConverts every item with PyLong_AsUnsignedLongLong."},
    {"buffer_copy", buffer_copy, METH_O, "buffer_copy(obj)\n--\n\nCopies a C-contiguous buffer once."},
    {"value_at", (PyCFunction)(void (*)(void))value_at, METH_FASTCALL | METH_KEYWORDS,
     "value_at(i)\n--\n\nA stored float, looked up by an index argument."},
    {NULL, NULL, 0, NULL},
};

static PyModuleDef_Slot bare_loop_slots[] = {
    {0, NULL},
};

static struct PyModuleDef bare_loop_module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "bare_loop",
    .m_doc = "Baseline conversion loops for the benchmarks.",
    .m_size = 0,
    .m_methods = bare_loop_methods,
    .m_slots = bare_loop_slots,
};

PyMODINIT_FUNC PyInit_bare_loop(void) {
    return PyModuleDef_Init(&bare_loop_module);
}
