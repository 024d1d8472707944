#pragma once
// Variant: the dynamically typed value that published properties, trigger texts and the script
// binding exchange. Conversions follow the class library's rules (VarToStr of Empty and Null is
// an empty text, booleans read as "True"/"False", numbers use "."), but never throw: a value
// that does not convert gives the neutral value, and the Try forms say so.

#include "rtl/wide_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// An object that scripts reach by name (the script binding's wrappers derive from it).
class TDispatchObject {
public:
  virtual ~TDispatchObject() = default;
};

enum class TVarKind : uint8_t {
  Empty,
  Null,
  Boolean,
  Integer, // 32-bit
  Int64,
  Double,
  String,  // 8-bit (UTF-8)
  WString, // UTF-16
  Dispatch,
  Array,
  Date, // days since 30 December 1899 (rtl/dates.h)
};

// A date value, to tell it from a plain number inside a Variant.
struct TVarDate {
  double Value = 0;
  friend bool operator==(TVarDate, TVarDate) = default;
};

class Variant {
public:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) { return true; }
  };
  using Array = std::vector<Variant>;

  Variant() = default;
  Variant(NullValue) : m_value(NullValue{}) {}
  Variant(bool v) : m_value(v) {}
  Variant(int32_t v) : m_value(v) {}
  Variant(int64_t v) : m_value(v) {}
  Variant(double v) : m_value(v) {}
  Variant(float v) : m_value(static_cast<double>(v)) {}
  Variant(std::string v) : m_value(std::move(v)) {}
  Variant(const char *v) : m_value(std::string(v)) {}
  Variant(WideString v) : m_value(std::move(v)) {}
  Variant(const char16_t *v) : m_value(WideString(v)) {}
  Variant(std::shared_ptr<TDispatchObject> v) : m_value(std::move(v)) {}
  Variant(Array v) : m_value(std::make_shared<Array>(std::move(v))) {}
  Variant(TVarDate v) : m_value(v) {}

  static Variant Null() { return Variant(NullValue{}); }

  TVarKind Kind() const { return static_cast<TVarKind>(m_value.index()); }
  bool IsEmpty() const { return Kind() == TVarKind::Empty; }
  bool IsNull() const { return Kind() == TVarKind::Null; }
  bool IsNumeric() const;
  bool IsText() const { return Kind() == TVarKind::String || Kind() == TVarKind::WString; }
  bool IsDate() const { return Kind() == TVarKind::Date; }

  bool TryToBool(bool &out) const;
  bool TryToInt64(int64_t &out) const;
  bool TryToDouble(double &out) const;
  bool ToBool() const;
  int32_t ToInt() const;
  int64_t ToInt64() const;
  double ToDouble() const;
  std::string ToString() const;
  WideString ToWideString() const;

  std::shared_ptr<TDispatchObject> AsDispatch() const;
  const Array *AsArray() const;

  // Same kind and value; 1 and 1.0 differ. Use the conversions to compare across kinds.
  friend bool operator==(const Variant &a, const Variant &b);

private:
  std::variant<std::monostate, NullValue, bool, int32_t, int64_t, double, std::string, WideString,
               std::shared_ptr<TDispatchObject>, std::shared_ptr<const Array>, TVarDate>
      m_value;
};

inline std::string VarToStr(const Variant &v) { return v.ToString(); }
inline WideString VarToWideStr(const Variant &v) { return v.ToWideString(); }
