#include "typed_array.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <limits>

#include "convert.hpp"
#include "errors.hpp"
#include "sequence.hpp"

namespace quorlix {
namespace {

enum class ItemKind { Signed, Unsigned, Real };

// The item kind of a one-letter struct-module format in native byte order with
// the buffer's item size, if it is one we read.
bool parse_format(const char* format, Py_ssize_t itemsize, ItemKind& kind) {
    if (!format) format = "B";  // no format means unsigned bytes
    if (*format == '@' || *format == '=' || (*format == '<' && std::endian::native == std::endian::little))
        ++format;
    if (format[0] == '\0' || format[1] != '\0') return false;
    switch (format[0]) {
    case 'b':
    case 'h':
    case 'i':
    case 'l':
    case 'q':
    case 'n':
        kind = ItemKind::Signed;
        break;
    case '?':
    case 'B':
    case 'H':
    case 'I':
    case 'L':
    case 'Q':
    case 'N':
        kind = ItemKind::Unsigned;
        break;
    case 'f':
    case 'd':
        kind = ItemKind::Real;
        return itemsize == (format[0] == 'f' ? 4 : 8);
    default:
        return false;
    }
    return itemsize == 1 || itemsize == 2 || itemsize == 4 || itemsize == 8;
}

template <class T>
T load(const char* at) {
    T value;  // exported data need not be aligned
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Item i of an integer buffer, widened without loss.
std::int64_t signed_at(const char* at, Py_ssize_t size) {
    switch (size) {
    case 1:
        return load<std::int8_t>(at);
    case 2:
        return load<std::int16_t>(at);
    case 4:
        return load<std::int32_t>(at);
    default:
        return load<std::int64_t>(at);
    }
}

std::uint64_t unsigned_at(const char* at, Py_ssize_t size) {
    switch (size) {
    case 1:
        return load<std::uint8_t>(at);
    case 2:
        return load<std::uint16_t>(at);
    case 4:
        return load<std::uint32_t>(at);
    default:
        return load<std::uint64_t>(at);
    }
}

struct Layout {
    const char* data;
    std::size_t size;
    Py_ssize_t stride;
    Py_ssize_t itemsize;
    ItemKind kind;

    [[nodiscard]] const char* at(std::size_t i) const { return data + static_cast<Py_ssize_t>(i) * stride; }
    // The items are already an array of T that may be read in place.
    template <class T>
    [[nodiscard]] bool is_array_of(ItemKind wanted) const {
        return kind == wanted && itemsize == static_cast<Py_ssize_t>(sizeof(T)) && stride == itemsize &&
               reinterpret_cast<std::uintptr_t>(data) % alignof(T) == 0;
    }
};

Layout layout_of(const Py_buffer& view, ItemKind kind) {
    return {static_cast<const char*>(view.buf), static_cast<std::size_t>(view.shape[0]), view.strides[0],
            view.itemsize, kind};
}

// The buffer's layout when it holds items we read; else false, with an error
// pending only when opening raised a KeyboardInterrupt or another non-Exception.
bool open_layout(PyObject* object, HeldBuffer& buffer, Layout& layout) {
    if (is_exact_list_or_tuple(object) || !buffer.open(object)) return false;
    ItemKind kind{};
    if (!parse_format(buffer.view().format, buffer.view().itemsize, kind)) return false;
    layout = layout_of(buffer.view(), kind);
    return true;
}

}  // namespace

HeldBuffer::~HeldBuffer() {
    release();
}

void HeldBuffer::release() noexcept {
    if (held_) PyBuffer_Release(&view_);
    held_ = false;
}

bool HeldBuffer::open(PyObject* object) noexcept {
    if (!PyObject_CheckBuffer(object)) return false;
    // Only C types: a Python subclass may iterate differently from its buffer.
    if ((PyType_GetFlags(Py_TYPE(object)) & Py_TPFLAGS_HEAPTYPE) && !is_array_type(Py_TYPE(object))) return false;
    if (PyObject_GetBuffer(object, &view_, PyBUF_RECORDS_RO) != 0) {
        (void)drop_try_error();  // a KeyboardInterrupt stays pending for the caller
        return false;
    }
    if (view_.ndim != 1 || !view_.shape || !view_.strides) {
        // Released at once: items read one by one may run code that resizes the object.
        PyBuffer_Release(&view_);
        return false;
    }
    held_ = true;
    return true;
}

void IntArray::set_values(std::span<const int> values) {
    values_ = values;
    int least = 0;
    for (const int value : values) least = std::min(least, value);
    if (least < 0) first_negative_ = *std::find_if(values.begin(), values.end(), [](int v) { return v < 0; });
}

void IntArray::store(std::int64_t value) {
    if (value < 0 && !first_negative_) first_negative_ = value;
    if (value > INT_MAX) return store_unsigned(static_cast<std::uint64_t>(value));
    owned_.push_back(static_cast<int>(std::max<std::int64_t>(value, INT_MIN)));
}

void IntArray::store_unsigned(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(INT_MAX)) {
        if (!first_too_large_) first_too_large_ = value;
        owned_.push_back(INT_MAX);
        return;
    }
    owned_.push_back(static_cast<int>(value));
}

bool from_python(PyObject* object, IntArray& out) {
    Layout layout{};
    const bool opened = open_layout(object, out.buffer_, layout);
    if (!opened && PyErr_Occurred()) return false;
    if (opened && layout.kind != ItemKind::Real) {
        if (layout.is_array_of<int>(ItemKind::Signed)) {
            out.set_values({reinterpret_cast<const int*>(layout.data), layout.size});
            return true;
        }
        out.owned_.reserve(layout.size);
        for (std::size_t i = 0; i < layout.size; ++i) {
            if (layout.kind == ItemKind::Signed)
                out.store(signed_at(layout.at(i), layout.itemsize));
            else
                out.store_unsigned(unsigned_at(layout.at(i), layout.itemsize));
        }
        out.values_ = out.owned_;
        return true;
    }
    // Read as its items, as an index list is (reals raise the item's TypeError);
    // items read one by one may run code that resizes the object.
    out.buffer_.release();
    if (!check_list_argument(object)) return false;
    std::size_t hint = 0;
    if (!length_hint(object, hint)) return false;
    out.owned_.reserve(hint);
    const bool converted = for_each_item(
        object, [](PyObject* item) { return Py_IS_TYPE(item, &PyLong_Type) || Py_IS_TYPE(item, &PyBool_Type); },
        [&](PyObject* item) {
            Ref index = PyLong_Check(item) ? Ref::borrow(item) : Ref(PyNumber_Index(item));
            if (!index) return false;
            int overflow = 0;
            const long long value = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
            if (overflow > 0) {
                // Beyond int64: above INT_MAX all the same, and kept as the largest such value.
                const unsigned long long wide = PyLong_AsUnsignedLongLong(index.get());
                if (wide == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
                out.store_unsigned(wide);
                return true;
            }
            if (overflow < 0) {
                PyErr_SetString(PyExc_OverflowError, "can't convert negative int to unsigned");
                return false;
            }
            if (value == -1 && PyErr_Occurred()) return false;
            out.store(value);
            return true;
        });
    out.values_ = out.owned_;
    return converted;
}

bool from_python(PyObject* object, RealArray& out) {
    Layout layout{};
    if (open_layout(object, out.buffer_, layout)) {
        if (layout.is_array_of<double>(ItemKind::Real)) {
            out.values_ = {reinterpret_cast<const double*>(layout.data), layout.size};
            return true;
        }
        out.owned_.reserve(layout.size);
        for (std::size_t i = 0; i < layout.size; ++i) {
            const char* at = layout.at(i);
            switch (layout.kind) {
            case ItemKind::Real:
                out.owned_.push_back(layout.itemsize == 4 ? static_cast<double>(load<float>(at)) : load<double>(at));
                break;
            case ItemKind::Signed:
                out.owned_.push_back(static_cast<double>(signed_at(at, layout.itemsize)));
                break;
            case ItemKind::Unsigned:
                out.owned_.push_back(static_cast<double>(unsigned_at(at, layout.itemsize)));
                break;
            }
        }
        out.values_ = out.owned_;
        return true;
    }
    if (PyErr_Occurred()) return false;
    out.buffer_.release();
    if (!from_python(object, out.owned_)) return false;
    out.values_ = out.owned_;
    return true;
}

bool from_python(PyObject* object, std::optional<RealArray>& out) {
    out.reset();
    if (!object || object == Py_None) return true;
    out.emplace();
    if (from_python(object, *out)) return true;
    out.reset();
    return false;
}

}  // namespace quorlix
