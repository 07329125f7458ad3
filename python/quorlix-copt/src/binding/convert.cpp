#include "convert.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "errors.hpp"
#include "sequence.hpp"

namespace quorlix {

bool from_python(PyObject* object, double& out) noexcept {
    const double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) return false;
    out = value;
    return true;
}

bool index_from_python(PyObject* object, std::uint64_t& out) noexcept {
    Ref index = PyLong_Check(object) ? Ref::borrow(object) : Ref(PyNumber_Index(object));
    if (!index) return false;
    const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    out = value;
    return true;
}

bool from_python(PyObject* object, std::int32_t& out) noexcept {
    const long long value = PyLong_AsLongLong(object);  // takes __index__ too
    if (value == -1 && PyErr_Occurred()) return false;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

bool from_python(PyObject* object, char32_t& out) noexcept {
    if (!PyUnicode_Check(object)) return raise_not_instance(object, "str");
    if (PyUnicode_GetLength(object) != 1) {
        PyErr_SetString(PyExc_ValueError, "expected a string of length 1");
        return false;
    }
    const Py_UCS4 c = PyUnicode_ReadChar(object, 0);
    if (c == static_cast<Py_UCS4>(-1) && PyErr_Occurred()) return false;
    out = static_cast<char32_t>(c);
    return true;
}

bool from_python(PyObject* object, std::string& out) {
    if (!PyUnicode_Check(object)) return raise_not_instance(object, "str");
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (!data) return false;
    out.assign(data, static_cast<std::size_t>(size));
    return true;
}

bool from_python(PyObject* object, OptionalPathText out) {
    if (!object || object == Py_None) {
        out.text.reset();
        return true;
    }
    Ref text = Ref::borrow(object);
    if (!PyUnicode_Check(object)) {
        // Looked up on the type, as os.fspath does; an exception raised by
        // __fspath__ itself propagates.
        Ref fspath(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__fspath__"));
        if (!fspath) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
            PyErr_Clear();
            return raise_not_instance(object, "str");
        }
        if (fspath.get() == Py_None) return raise_not_instance(object, "str");
        text = Ref(PyObject_CallFunctionObjArgs(fspath.get(), object, nullptr));
        if (!text) return false;
        if (!PyUnicode_Check(text.get())) return raise_not_instance(object, "str");
    }
    std::string value;
    if (!from_python(text.get(), value)) return false;
    out.text.emplace(std::move(value));
    return true;
}

bool from_python(PyObject* object, PathText& out) {
    if (!object || object == Py_None) return raise_not_instance(object ? object : Py_None, "str");
    std::optional<std::string> text;
    if (!from_python(object, OptionalPathText{text})) return false;
    out.text = std::move(*text);
    return true;
}

bool from_python(PyObject* object, PathOrNone& out) { return from_python(object, OptionalPathText{out.text}); }

namespace {

// Item kinds of list arguments: the scalar conversion of one item, which items
// it takes without running Python code, and for the numeric kinds how a typed
// buffer's values map to it.
template <class T>
struct ItemKind {
    using value_type = T;
    static constexpr bool kFromBuffer = false;
    static bool inert(PyObject*) { return false; }
    static bool convert(PyObject* item, T& out) { return from_python(item, out); }
};

struct FloatItems : ItemKind<double> {
    static constexpr bool kFromBuffer = true;
    static bool inert(PyObject* item) {
        return Py_IS_TYPE(item, &PyFloat_Type) || Py_IS_TYPE(item, &PyLong_Type) || Py_IS_TYPE(item, &PyBool_Type);
    }
    // An int64 is cast, which rounds to nearest-even as float() of the int does.
    template <class Sink>
    static bool from_buffer(const NumericBuffer& buffer, Sink& sink) {
        if (buffer.data() == NumericBuffer::Data::Float64)
            sink.append(buffer.size(), [&](std::size_t i) { return buffer.float64(i); });
        else
            sink.append(buffer.size(), [&](std::size_t i) { return static_cast<double>(buffer.int64(i)); });
        return true;
    }
};

// Characters and texts: an exact str is read without running Python code.
template <class T>
struct TextItems : ItemKind<T> {
    static bool inert(PyObject* item) { return Py_IS_TYPE(item, &PyUnicode_Type); }
};

struct IndexItems : ItemKind<std::uint64_t> {
    static constexpr bool kFromBuffer = true;
    static bool inert(PyObject* item) { return Py_IS_TYPE(item, &PyLong_Type) || Py_IS_TYPE(item, &PyBool_Type); }
    // A float buffer, or an int64 one holding a negative value, takes the
    // generic path, which raises the very error iterating would; the values
    // copied meanwhile are taken back first.
    template <class Sink>
    static bool from_buffer(const NumericBuffer& buffer, Sink& sink) {
        if (buffer.data() != NumericBuffer::Data::Int64) return false;
        const std::size_t base = sink.size();
        std::int64_t signs = 0;
        sink.append(buffer.size(), [&](std::size_t i) {
            const std::int64_t value = buffer.int64(i);
            signs |= value;
            return static_cast<std::uint64_t>(value);
        });
        if (signs >= 0) return true;
        sink.truncate(base);
        return false;
    }
};

// Makes room for `extra` more items; the count may come from a __len__ that
// overstates, so a refused reservation only loses the hint.
template <class T>
void make_room(std::vector<T>& values, std::size_t extra) {
    if (values.capacity() - values.size() >= extra) return;
    try {
        values.reserve(std::max(values.size() + extra, 2 * values.capacity()));
    } catch (const std::length_error&) {
    } catch (const std::bad_alloc&) {
    }
}

// The values at(0), ..., at(n - 1) as iterators, so that a vector inserting
// them counts them, sizes its storage once and constructs each value in place
// (a resize would first zero it all). The values are made, not stored, so
// dereferencing gives a value rather than a reference.
template <class At>
class Generated {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::invoke_result_t<const At&, std::size_t>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    Generated(const At& at, std::size_t i) : at_(&at), i_(i) {}
    reference operator*() const { return (*at_)(i_); }
    Generated& operator++() {
        ++i_;
        return *this;
    }
    Generated operator++(int) {
        Generated old = *this;
        ++i_;
        return old;
    }
    bool operator==(const Generated& other) const { return i_ == other.i_; }

private:
    const At* at_;
    std::size_t i_;
};

template <class T, class At>
void append_generated(std::vector<T>& values, std::size_t n, const At& at) {
    values.insert(values.end(), Generated<At>(at, 0), Generated<At>(at, n));
}

// Appends converted items to a vector.
template <class T>
struct AppendTo {
    std::vector<T>& values;
    [[nodiscard]] std::size_t size() const { return values.size(); }
    void truncate(std::size_t size) { values.resize(size); }
    void grow(std::size_t extra) { make_room(values, extra); }
    void push(T value) { values.push_back(std::move(value)); }
    template <class At>
    void append(std::size_t n, const At& at) {
        append_generated(values, n, at);
    }
};

// Appends indices as the variables of new terms.
struct AppendTerms {
    std::vector<nax::LinearTerm>& terms;
    [[nodiscard]] std::size_t size() const { return terms.size(); }
    void truncate(std::size_t size) { terms.resize(size); }
    void grow(std::size_t extra) { make_room(terms, extra); }
    void push(std::uint64_t variable) { terms.push_back({variable, 0.0}); }
    template <class At>
    void append(std::size_t n, const At& at) {
        append_generated(terms, n, [&](std::size_t i) { return nax::LinearTerm{at(i), 0.0}; });
    }
};

template <class Kind, class Sink>
bool convert_list(PyObject* object, Sink sink) {
    if (!check_list_argument(object)) return false;
    if constexpr (Kind::kFromBuffer) {
        // Not even constructed for lists and tuples: this runs once per row of a batch.
        if (!is_exact_list_or_tuple(object)) {
            NumericBuffer buffer;
            if (buffer.open(object) && Kind::from_buffer(buffer, sink)) return true;
            if (PyErr_Occurred()) return false;
        }
    }
    std::size_t hint = 0;
    if (!length_hint(object, hint)) return false;
    sink.grow(hint);
    return for_each_item(object, Kind::inert, [&](PyObject* item) {
        typename Kind::value_type value{};
        if (!Kind::convert(item, value)) return false;
        sink.push(std::move(value));
        return true;
    });
}

}  // namespace

bool from_python(PyObject* object, std::vector<double>& out) {
    return convert_list<FloatItems>(object, AppendTo<double>{out});
}

bool from_python(PyObject* object, std::vector<std::uint64_t>& out) {
    return convert_list<IndexItems>(object, AppendTo<std::uint64_t>{out});
}

bool from_python(PyObject* object, std::vector<char32_t>& out) {
    return convert_list<TextItems<char32_t>>(object, AppendTo<char32_t>{out});
}

bool from_python(PyObject* object, std::vector<std::string>& out) {
    return convert_list<TextItems<std::string>>(object, AppendTo<std::string>{out});
}

bool from_python(PyObject* object, TermVariables& out) {
    return convert_list<IndexItems>(object, AppendTerms{out.terms});
}

namespace {

// The size of an exact list or tuple, else 0.
std::size_t exact_size(PyObject* row) {
    if (Py_IS_TYPE(row, &PyList_Type)) return static_cast<std::size_t>(PyList_Size(row));
    if (Py_IS_TYPE(row, &PyTuple_Type)) return static_cast<std::size_t>(PyTuple_Size(row));
    return 0;
}

// Rows at least this long (judged by the first) are counted before a flat
// buffer is sized; shorter ones cost less to grow by copies than counting them,
// which reads every row once more.
constexpr std::size_t kCountedRowSize = 8;

// The number of items in the rows that are exact lists or tuples, to size a flat
// buffer once instead of growing it by copies; other rows count as empty. Zero
// (no reservation) for short rows.
std::size_t expected_row_items(PyObject* rows) {
    if (!Py_IS_TYPE(rows, &PyList_Type) || PyList_Size(rows) == 0) return 0;
    if (exact_size(PyList_GetItem(rows, 0)) < kCountedRowSize) return 0;
    std::size_t total = 0;
    for (Py_ssize_t i = 0; i < PyList_Size(rows); ++i) total += exact_size(PyList_GetItem(rows, i));
    return total;
}

// Appends the items of a row that is an exact list or tuple of inert items in
// one pass: nothing runs, so the row needs no hold and no size re-read. Any other
// row is left to convert_list, with what was appended taken back; an item
// refused here is the one convert_list would refuse first.
template <class Kind, class T>
Borrowed append_inert_row(PyObject* row, std::vector<T>& out) {
    const bool list = Py_IS_TYPE(row, &PyList_Type);
    if (!list && !Py_IS_TYPE(row, &PyTuple_Type)) return Borrowed::Left;
    const Py_ssize_t size = list ? PyList_Size(row) : PyTuple_Size(row);
    const std::size_t base = out.size();
    make_room(out, static_cast<std::size_t>(size));
    for (Py_ssize_t k = 0; k < size; ++k) {
        PyObject* item = list ? PyList_GetItem(row, k) : PyTuple_GetItem(row, k);
        if (!Kind::inert(item)) {
            out.resize(base);
            return Borrowed::Left;
        }
        typename Kind::value_type value{};
        if (!Kind::convert(item, value)) return Borrowed::Refused;
        out.push_back(value);
    }
    return Borrowed::Taken;
}

// A list of lists into one flat array and the rows' ends.
template <class Kind, class T>
bool convert_rows(PyObject* object, std::vector<T>& values, std::vector<std::size_t>& ends) {
    if (!check_list_argument(object)) return false;
    std::size_t hint = 0;
    if (!length_hint(object, hint)) return false;
    make_room(ends, hint);
    make_room(values, expected_row_items(object));
    return for_each_item_borrowing(
        object,
        [&](PyObject* row) {
            const Borrowed borrowed = append_inert_row<Kind>(row, values);
            if (borrowed == Borrowed::Taken) ends.push_back(values.size());
            return borrowed;
        },
        [&](PyObject* row) {
            if (!convert_list<Kind>(row, AppendTo<T>{values})) return false;
            ends.push_back(values.size());
            return true;
        });
}

}  // namespace

bool from_python(PyObject* object, BatchVariables& out) {
    return convert_rows<IndexItems>(object, out.variables, out.ends);
}

bool from_python(PyObject* object, RaggedDoubles& out) {
    return convert_rows<FloatItems>(object, out.values, out.ends);
}

}  // namespace quorlix
