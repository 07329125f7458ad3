// Array arguments in the element type COPT reads. A 1-D buffer of integers or
// reals from a C type (or array.array) is read as its data: in place when it is
// already C-contiguous in COPT's type, else converted once; anything else is
// taken as a list argument, item by item.
//
//   IntArray indices;
//   if (!from_python(object, indices)) return nullptr;
//   std::span<const int> columns = indices.values();
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "py.hpp"

namespace quorlix {

// A buffer held for as long as its data is read.
class HeldBuffer {
public:
    HeldBuffer() = default;
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;
    ~HeldBuffer();

    // The object's 1-D buffer with its format and strides; false, with no error
    // pending, when it offers none that reads as its items (see above).
    [[nodiscard]] bool open(PyObject* object) noexcept;
    [[nodiscard]] const Py_buffer& view() const { return view_; }
    void release() noexcept;

private:
    Py_buffer view_{};
    bool held_ = false;
};

// Integers as COPT's int. Items beyond its range are kept aside, not refused:
// what they mean depends on the argument.
class IntArray {
public:
    IntArray() = default;
    IntArray(const IntArray&) = delete;
    IntArray& operator=(const IntArray&) = delete;

    [[nodiscard]] std::span<const int> values() const { return values_; }
    [[nodiscard]] std::size_t size() const { return values_.size(); }
    // The first negative item, in order.
    [[nodiscard]] std::optional<std::int64_t> first_negative() const { return first_negative_; }
    // The first item above INT_MAX (values() holds INT_MAX in its place).
    [[nodiscard]] std::optional<std::uint64_t> first_too_large() const { return first_too_large_; }

private:
    friend bool from_python(PyObject* object, IntArray& out);
    void set_values(std::span<const int> values);
    void store(std::int64_t value);
    void store_unsigned(std::uint64_t value);

    HeldBuffer buffer_;  // owns values_ when they are read in place
    std::vector<int> owned_;
    std::span<const int> values_;
    std::optional<std::int64_t> first_negative_;
    std::optional<std::uint64_t> first_too_large_;
};

// Reals as double; integers are cast, which rounds to nearest-even as float() of
// the int does.
class RealArray {
public:
    RealArray() = default;
    RealArray(const RealArray&) = delete;
    RealArray& operator=(const RealArray&) = delete;

    [[nodiscard]] std::span<const double> values() const { return values_; }
    [[nodiscard]] std::size_t size() const { return values_.size(); }

private:
    friend bool from_python(PyObject* object, RealArray& out);

    HeldBuffer buffer_;  // owns values_ when they are read in place
    std::vector<double> owned_;
    std::span<const double> values_;
};

// Both refuse what a list argument refuses (a str, a non-sequence, an item of
// the wrong kind), with the same errors.
[[nodiscard]] bool from_python(PyObject* object, IntArray& out);
[[nodiscard]] bool from_python(PyObject* object, RealArray& out);
// None, or nothing passed, is absent; the array is made in place, never moved.
[[nodiscard]] bool from_python(PyObject* object, std::optional<RealArray>& out);

}  // namespace quorlix
