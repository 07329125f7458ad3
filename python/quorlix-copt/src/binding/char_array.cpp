/*
 * Turns one Python argument into a CharArray by trying its forms in order: a str, then a buffer of
 * characters, then a sequence read item by item. Each route fills a different member, and the
 * accessors tell the caller which one was taken. The buffer stays held only when the bytes are
 * read in place; the routes that copy release it. A false result leaves the Python error set.
 */
#include "char_array.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "convert.hpp"
#include "errors.hpp"
#include "sequence.hpp"

namespace quorlix {
namespace {

enum class CharKind { None, Byte, CodePoint };

// One-byte characters ("s", "c", or the unsigned bytes of bytes and bytearray)
// or UCS-4 code points ("w"), one per item, in native byte order.
CharKind char_kind(PyObject* object, const Py_buffer& view) {
    std::string_view format = view.format ? view.format : "B";
    // A '>' or '!' prefix is kept, so such a format matches nothing below and the object is read
    // as items. The repeat count goes next: "=1w" becomes "w", while "10s" becomes "0s" and is not
    // taken for single characters.
    if (!format.empty() && (format[0] == '@' || format[0] == '=' || format[0] == '<')) format.remove_prefix(1);
    if (format.starts_with('1')) format.remove_prefix(1);
    if ((format == "s" || format == "c") && view.itemsize == 1) return CharKind::Byte;
    // For other exporters "B" means numbers, so their items must go through append_item, which
    // refuses an int.
    if (format == "B" && view.itemsize == 1 && (PyBytes_CheckExact(object) || PyByteArray_CheckExact(object)))
        return CharKind::Byte;
    if (format == "w" && view.itemsize == 4) return CharKind::CodePoint;
    return CharKind::None;
}

// One item of a sequence: a str or bytes of one character.
bool append_item(PyObject* item, std::vector<char32_t>& points) {
    if (PyBytes_Check(item)) {
        if (PyBytes_Size(item) != 1) {
            PyErr_SetString(PyExc_ValueError, "expected a string of length 1");
            return false;
        }
        // Without the unsigned cast a byte such as 0xE9 could be sign-extended instead of giving
        // 233.
        points.push_back(static_cast<unsigned char>(PyBytes_AsString(item)[0]));
        return true;
    }
    // raise_not_instance adds the outer quotes, so the message reads 'str' or 'bytes'.
    if (!PyUnicode_Check(item)) return raise_not_instance(item, "str' or 'bytes");
    char32_t point = 0;
    if (!from_python(item, point)) return false;
    points.push_back(point);
    return true;
}

}  // namespace

bool from_python(PyObject* object, CharArray& out) {
    if (PyUnicode_Check(object)) {
        char32_t point = 0;
        if (!from_python(object, point)) return false;
        out.single_ = point;
        return true;
    }
    if (!is_exact_list_or_tuple(object) && out.buffer_.open(object)) {
        const Py_buffer& view = out.buffer_.view();
        const auto size = static_cast<std::size_t>(view.shape[0]);
        const auto* data = static_cast<const char*>(view.buf);
        const Py_ssize_t stride = view.strides[0];
        switch (char_kind(object, view)) {
            case CharKind::Byte:
                if (stride == 1) {
                    // This span points into the exporter's memory and is valid only while buffer_
                    // is held.
                    out.bytes_ = std::span<const char>(data, size);
                    return true;
                }
                out.owned_bytes_.reserve(size);
                // The index is made signed because a stride may be negative: with stride -1, item
                // 2 is data[-2].
                for (std::size_t i = 0; i < size; ++i) out.owned_bytes_.push_back(data[static_cast<Py_ssize_t>(i) * stride]);
                out.bytes_ = std::span<const char>(out.owned_bytes_);
                out.buffer_.release();
                return true;
            case CharKind::CodePoint:
                out.points_.reserve(size);
                for (std::size_t i = 0; i < size; ++i) {
                    std::uint32_t point = 0;  // exported data need not be aligned
                    std::memcpy(&point, data + static_cast<Py_ssize_t>(i) * stride, sizeof point);
                    out.points_.push_back(point);
                }
                out.buffer_.release();
                return true;
            case CharKind::None:
                break;
        }
    }
    // Read as its items; items read one by one may run code that resizes the object.
    out.buffer_.release();
    // An error still pending from the buffer attempt ends the conversion instead of being
    // overwritten by the sequence route.
    if (PyErr_Occurred() || !check_list_argument(object)) return false;
    std::size_t hint = 0;
    if (!length_hint(object, hint)) return false;
    out.points_.reserve(hint);
    return for_each_item(
        object, [](PyObject* item) { return Py_IS_TYPE(item, &PyUnicode_Type) || Py_IS_TYPE(item, &PyBytes_Type); },
        [&](PyObject* item) { return append_item(item, out.points_); });
}

bool from_python(PyObject* object, std::optional<CharArray>& out) {
    out.reset();
    if (!object || object == Py_None) return true;
    out.emplace();
    if (from_python(object, *out)) return true;
    // Items read before the failure are dropped, so a refused argument looks absent, not half
    // filled.
    out.reset();
    return false;
}

}  // namespace quorlix
