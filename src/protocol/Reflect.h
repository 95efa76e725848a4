#pragma once
// Compile-time field lists for wire records: one declaration per record drives both the JSON
// reader and the writer. A record lists its fields once with LUMENO_RECORD (or
// LUMENO_RECORD_DERIVED for records that extend another record).

#include <cstddef>
#include <string_view>
#include <tuple>

namespace lumeno::reflect {

// The JSON key of a field is its C++ name; a trailing underscore is dropped so that fields
// whose wire name is a C++ keyword ("friend") can still be declared.
constexpr std::string_view keyOf(std::string_view cppName)
{
    return cppName.ends_with('_') ? cppName.substr(0, cppName.size() - 1) : cppName;
}

template <class Owner, class Member>
struct Field
{
    using owner_type = Owner;
    using member_type = Member;
    std::string_view key;
    Member Owner::*member;
};

template <class T>
concept Record = requires { T::lumenoFields(); };

} // namespace lumeno::reflect

#define LUMENO_PARENS ()
#define LUMENO_EXPAND(...) LUMENO_EXPAND4(LUMENO_EXPAND4(LUMENO_EXPAND4(LUMENO_EXPAND4(__VA_ARGS__))))
#define LUMENO_EXPAND4(...) LUMENO_EXPAND3(LUMENO_EXPAND3(LUMENO_EXPAND3(LUMENO_EXPAND3(__VA_ARGS__))))
#define LUMENO_EXPAND3(...) LUMENO_EXPAND2(LUMENO_EXPAND2(LUMENO_EXPAND2(LUMENO_EXPAND2(__VA_ARGS__))))
#define LUMENO_EXPAND2(...) LUMENO_EXPAND1(LUMENO_EXPAND1(LUMENO_EXPAND1(LUMENO_EXPAND1(__VA_ARGS__))))
#define LUMENO_EXPAND1(...) __VA_ARGS__

#define LUMENO_FOR_EACH(macro, ...) __VA_OPT__(LUMENO_EXPAND(LUMENO_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define LUMENO_FOR_EACH_HELPER(macro, a1, ...)                                                     \
    macro(a1) __VA_OPT__(, LUMENO_FOR_EACH_AGAIN LUMENO_PARENS(macro, __VA_ARGS__))
#define LUMENO_FOR_EACH_AGAIN() LUMENO_FOR_EACH_HELPER

#define LUMENO_FIELD_ENTRY(f)                                                                      \
    ::lumeno::reflect::Field<LumenoSelf, decltype(LumenoSelf::f)>                                  \
    {                                                                                              \
        ::lumeno::reflect::keyOf(#f), &LumenoSelf::f                                               \
    }

// Declares the wire fields of a record, in declaration order.
#define LUMENO_RECORD(Type, ...)                                                                   \
    using LumenoSelf = Type;                                                                       \
    static constexpr auto lumenoFields()                                                           \
    {                                                                                              \
        return std::make_tuple(LUMENO_FOR_EACH(LUMENO_FIELD_ENTRY, __VA_ARGS__));                  \
    }

// Declares the wire fields of a record that extends Base: Base's fields come first; a field
// that the record declares again under the same key replaces the base one.
#define LUMENO_RECORD_DERIVED(Type, Base, ...)                                                     \
    using LumenoSelf = Type;                                                                       \
    static constexpr auto lumenoFields()                                                           \
    {                                                                                              \
        return std::tuple_cat(Base::lumenoFields(),                                                \
                              std::make_tuple(LUMENO_FOR_EACH(LUMENO_FIELD_ENTRY, __VA_ARGS__)));  \
    }
