// The glue of the methods of a class whose objects own one native value: each
// method is declared once, by its name, the access it takes, its implementation
// and its parameter names, and its PyMethodDef (entry point, flags, text
// signature) is made from that declaration.
//
//   using Glue = MethodGlue<CoptOptimizer, kModelTypeName, "Model">;
//   static const PyMethodDef methods[] = {
//       Glue::method<"get_var_value", AccessKind::Shared, get_var_value, "var_id">(),
//       Glue::method<"optimize", AccessKind::Exclusive, optimize>(),
//   };
//
// The implementation takes the native value and one argument per parameter:
//
//   PyObject* get_var_value(CoptOptimizer& optimizer, std::uint64_t var_id);
//
// or, when it needs what the Python object holds beside the native value, that
// object, whose type extends NativeObject<Native>:
//
//   PyObject* set_log_callback(ModelObject& model, PyObject* fn);
//
// Each argument's type names its parameter's kind (convert.hpp); a parameter
// is optional exactly when its type is std::optional. A call binds its
// arguments, checks the thread, takes the access, converts the arguments in
// order (a refusal gets the parameter's note), then calls the implementation.
// A method without parameters is a METH_NOARGS method.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "access.hpp"
#include "binder.hpp"
#include "errors.hpp"
#include "native_object.hpp"
#include "py.hpp"

namespace quorlix {

enum class AccessKind { Shared, Exclusive };

// A string literal as a template argument.
template <std::size_t N>
struct Literal {
    char chars[N]{};
    consteval Literal(const char (&text)[N]) { std::copy_n(text, N, chars); }
    [[nodiscard]] static constexpr std::size_t size() { return N - 1; }
};

namespace glue_detail {

template <class T>
inline constexpr bool kOptional = false;
template <class T>
inline constexpr bool kOptional<std::optional<T>> = true;

// The argument types an implementation takes after its receiver, and the receiver's type.
template <class Receiver, class... Args>
std::tuple<std::remove_cvref_t<Args>...> arguments_of(PyObject* (*)(Receiver&, Args...));
template <class Receiver, class... Args>
Receiver receiver_of(PyObject* (*)(Receiver&, Args...));

// Which arguments are optional, in order, and one `true` more, so that the array is never empty.
template <class Arguments>
inline constexpr auto kOptionalFlags = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<bool, sizeof...(I) + 1>{kOptional<std::tuple_element_t<I, Arguments>>..., true};
}(std::make_index_sequence<std::tuple_size_v<Arguments>>{});

// The number of leading parameters without a default.
template <class Arguments>
inline constexpr std::size_t kRequired =
    static_cast<std::size_t>(std::find(kOptionalFlags<Arguments>.begin(), kOptionalFlags<Arguments>.end(), true) -
                             kOptionalFlags<Arguments>.begin());

// Binding fills parameters in order, so no required parameter may follow an optional one.
template <class Arguments>
inline constexpr bool kOptionalsTrail =
    std::find(kOptionalFlags<Arguments>.begin() + kRequired<Arguments>, kOptionalFlags<Arguments>.end(), false) ==
    kOptionalFlags<Arguments>.end();

// Text built at compile time, kept in static storage by the variable templates below.
template <std::size_t N>
struct Text {
    std::array<char, N + 1> chars{};
    std::size_t length = 0;
    constexpr void append(const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) chars[length++] = text[i];
    }
};

template <std::size_t N>
constexpr std::size_t literal_size(const char (&)[N]) {
    return N - 1;
}

// "{Name}($self, p, q=None)\n--\n\n": the interpreter reads the text signature from it.
template <Literal Name, class Arguments, Literal... Params>
consteval auto make_doc() {
    constexpr std::size_t size = Name.size() + literal_size("($self") + ((literal_size(", ") + Params.size()) + ... + 0) +
                                 literal_size("=None") * sizeof...(Params) + literal_size(")\n--\n\n");
    Text<size> text;
    text.append(Name.chars, Name.size());
    text.append("($self", literal_size("($self"));
    if constexpr (sizeof...(Params) > 0) {
        const char* const names[] = {Params.chars...};
        const std::size_t sizes[] = {Params.size()...};
        for (std::size_t i = 0; i < sizeof...(Params); ++i) {
            text.append(", ", 2);
            text.append(names[i], sizes[i]);
            if (kOptionalFlags<Arguments>[i]) text.append("=None", 5);
        }
    }
    text.append(")\n--\n\n", literal_size(")\n--\n\n"));
    return text;
}

// "{Class}.{Name}()", the owner that binding errors name.
template <Literal Class, Literal Name>
consteval auto make_owner() {
    Text<Class.size() + 1 + Name.size() + 2> text;
    text.append(Class.chars, Class.size());
    text.append(".", 1);
    text.append(Name.chars, Name.size());
    text.append("()", 2);
    return text;
}

template <Literal Name, class Arguments, Literal... Params>
inline constexpr auto kDoc = make_doc<Name, Arguments, Params...>();

template <Literal Class, Literal Name>
inline constexpr auto kOwner = make_owner<Class, Name>();

template <Literal... Params>
inline constexpr const char* kNames[] = {Params.chars...};

}  // namespace glue_detail

template <class Native, const char* TypeName, Literal Class>
class MethodGlue {
public:
    template <Literal Name, AccessKind Kind, auto Impl, Literal... Params>
    static PyMethodDef method() {
        using Arguments = decltype(glue_detail::arguments_of(Impl));
        static_assert(std::tuple_size_v<Arguments> == sizeof...(Params), "one name per parameter");
        static_assert(glue_detail::kOptionalsTrail<Arguments>, "optional parameters come last");
        const char* doc = glue_detail::kDoc<Name, Arguments, Params...>.chars.data();
        if constexpr (sizeof...(Params) == 0) {
            return {Name.chars, no_args<Kind, Impl>, METH_NOARGS, doc};
        } else {
            auto* entry = with_args<Name, Kind, Impl, Params...>;
            return {Name.chars, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry)),
                    METH_FASTCALL | METH_KEYWORDS, doc};
        }
    }

private:
    using Object = NativeObject<Native>;

    template <AccessKind Kind>
    static BasicAccess<Kind == AccessKind::Exclusive> take(PyObject* self) noexcept {
        return BasicAccess<Kind == AccessKind::Exclusive>::take(Object::from(self).access, TypeName);
    }

    // What the implementation receives: the native value, or the whole object.
    template <auto Impl>
    static auto& receiver(PyObject* self) noexcept {
        using Receiver = decltype(glue_detail::receiver_of(Impl));
        if constexpr (std::is_same_v<Receiver, Native>) {
            return Object::from(self).value();
        } else {
            static_assert(std::is_base_of_v<Object, Receiver>, "the receiver is the native value or its object");
            return *static_cast<Receiver*>(&Object::from(self));
        }
    }

    template <AccessKind Kind, auto Impl>
    static PyObject* no_args(PyObject* self, PyObject*) noexcept {
        return guarded([&]() -> PyObject* {
            auto access = take<Kind>(self);
            if (!access) return nullptr;
            return Impl(receiver<Impl>(self));
        });
    }

    template <Literal Name, AccessKind Kind, auto Impl, Literal... Params>
    static PyObject* with_args(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
        using Arguments = decltype(glue_detail::arguments_of(Impl));
        // Every parameter passed by position, the usual call, binds as it is: the
        // arguments are converted where the caller holds them. Any other call is
        // bound first, in a function of its own, so that this path saves no more
        // registers than it needs.
        if (kwnames || nargs != static_cast<Py_ssize_t>(sizeof...(Params)))
            return bind_and_call<Name, Kind, Impl, Params...>(self, args, nargs, kwnames);
        return guarded([&]() -> PyObject* {
            return convert_and_call<Kind, Impl, Arguments>(self, [&](std::size_t i, auto& out) {
                return convert_parameter(glue_detail::kNames<Params...>[i], args[i], out);
            });
        });
    }

    template <Literal Name, AccessKind Kind, auto Impl, Literal... Params>
    [[gnu::noinline]] static PyObject* bind_and_call(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                     PyObject* kwnames) noexcept {
        using Arguments = decltype(glue_detail::arguments_of(Impl));
        static constexpr Signature kSignature{glue_detail::kOwner<Class, Name>.chars.data(),
                                              glue_detail::kNames<Params...>,
                                              glue_detail::kRequired<Arguments>};
        return guarded([&]() -> PyObject* {
            BoundArgs<sizeof...(Params)> bound(kSignature);
            if (!bound.bind(args, nargs, kwnames)) return nullptr;
            return convert_and_call<Kind, Impl, Arguments>(
                self, [&](std::size_t i, auto& out) { return bound.convert(i, out); });
        });
    }

    // Takes the access, converts the arguments in order with convert(i, out), then calls Impl.
    template <AccessKind Kind, auto Impl, class Arguments, class Convert>
    static PyObject* convert_and_call(PyObject* self, Convert&& convert) {
        auto access = take<Kind>(self);
        if (!access) return nullptr;
        Arguments values;
        const bool converted = [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (convert(I, std::get<I>(values)) && ...);
        }(std::make_index_sequence<std::tuple_size_v<Arguments>>{});
        if (!converted) return nullptr;
        return std::apply([&](auto&... value) { return Impl(receiver<Impl>(self), std::move(value)...); }, values);
    }
};

}  // namespace quorlix
