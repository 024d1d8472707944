#pragma once
// Enumerations with their value names, declared once:
//
//   TAMSEL_ENUM(TkpDragMode, plDragManual, plDragAutomatic);
//
// declares `enum TkpDragMode : int32_t { plDragManual, plDragAutomatic }` and
// `TamselEnumInfo(TkpDragMode)`, which the class builder finds from a getter's type, so a table
// row needs no list of names. Values count from 0 without gaps; the names are the enumerators'.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The value names of an enumeration type, for values 0 .. Count()-1; also the element names of
// set types.
class TEnumInfo {
public:
  TEnumInfo(std::string type_name, std::initializer_list<const char *> names);
  // Names given as one comma-separated list ("plDragManual, plDragAutomatic").
  TEnumInfo(std::string type_name, std::string_view name_list);
  const std::string &TypeName() const { return m_type_name; }
  int Count() const { return static_cast<int>(m_names.size()); }
  // The name of a value; empty outside the range.
  const std::string &Name(int64_t value) const;
  // The value of a name (ignoring case), -1 when unknown.
  int Value(std::string_view name) const;

private:
  std::string m_type_name;
  std::vector<std::string> m_names;
};

#define TAMSEL_ENUM_OF(Type, Base, ...)                                                            \
  enum Type : Base { __VA_ARGS__ };                                                                \
  inline const TEnumInfo &TamselEnumInfo(Type) {                                                   \
    static const TEnumInfo info(#Type, std::string_view(#__VA_ARGS__));                            \
    return info;                                                                                   \
  }

#define TAMSEL_ENUM(Type, ...) TAMSEL_ENUM_OF(Type, int32_t, __VA_ARGS__)

// A scoped enumeration with value names, for names that must not enter the enclosing scope (the
// element names of a set whose bits are declared elsewhere).
#define TAMSEL_SCOPED_ENUM(Type, ...)                                                              \
  enum class Type : int32_t { __VA_ARGS__ };                                                       \
  inline const TEnumInfo &TamselEnumInfo(Type) {                                                   \
    static const TEnumInfo info(#Type, std::string_view(#__VA_ARGS__));                            \
    return info;                                                                                   \
  }

// True for enumerations declared with TAMSEL_ENUM.
template <class E>
concept TamselEnum = std::is_enum_v<E> && requires(E e) {
  { TamselEnumInfo(e) } -> std::same_as<const TEnumInfo &>;
};
