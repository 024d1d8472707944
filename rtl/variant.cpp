#include "rtl/variant.h"

#include "rtl/dates.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

#include <cmath>
#include <limits>

bool Variant::IsNumeric() const {
  const TVarKind k = Kind();
  return k == TVarKind::Integer || k == TVarKind::Int64 || k == TVarKind::Double;
}

// A number is true when it is not 0, so 0.5 gives true. Text is trimmed and matched against the
// two words first, and only then read as a number. Kinds without a case, dates among them, fail
// and leave out untouched.
bool Variant::TryToBool(bool &out) const {
  switch (Kind()) {
  case TVarKind::Boolean:
    out = std::get<bool>(m_value);
    return true;
  case TVarKind::Integer:
  case TVarKind::Int64:
  case TVarKind::Double: {
    double d = 0;
    TryToDouble(d);
    out = d != 0;
    return true;
  }
  case TVarKind::String:
  case TVarKind::WString: {
    const WideString text = Trim(ToWideString());
    if (WideSameText(text, u"True")) {
      out = true;
      return true;
    }
    if (WideSameText(text, u"False")) {
      out = false;
      return true;
    }
    double d;
    if (TryStrToFloat(WideStringView(text), d)) {
      out = d != 0;
      return true;
    }
    return false;
  }
  default:
    return false;
  }
}

bool Variant::TryToInt64(int64_t &out) const {
  switch (Kind()) {
  case TVarKind::Boolean:
    out = std::get<bool>(m_value) ? -1 : 0; // the class library's True is -1 as a number
    return true;
  case TVarKind::Integer:
    out = std::get<int32_t>(m_value);
    return true;
  case TVarKind::Int64:
    out = std::get<int64_t>(m_value);
    return true;
  case TVarKind::Double: {
    const double d = std::get<double>(m_value);
    // Infinities and NaN have no integer value, so they are refused before rounding.
    if (!std::isfinite(d))
      return false;
    out = Round(d);
    return true;
  }
  case TVarKind::String:
  case TVarKind::WString: {
    const WideString text = Trim(ToWideString());
    // The integer parser goes first because a double holds only 53 significant bits:
    // 9007199254740993 read as a double would come back as 9007199254740992.
    if (TryStrToInt64(WideStringView(text), out))
      return true;
    double d;
    if (TryStrToFloat(WideStringView(text), d) && std::isfinite(d)) {
      out = Round(d);
      return true;
    }
    return false;
  }
  default:
    return false;
  }
}

bool Variant::TryToDouble(double &out) const {
  switch (Kind()) {
  case TVarKind::Boolean:
    out = std::get<bool>(m_value) ? -1 : 0;
    return true;
  case TVarKind::Integer:
    out = std::get<int32_t>(m_value);
    return true;
  case TVarKind::Int64:
    out = static_cast<double>(std::get<int64_t>(m_value));
    return true;
  case TVarKind::Double:
    out = std::get<double>(m_value);
    return true;
  // A date converts to its day count here, although TryToBool and TryToInt64 refuse dates.
  case TVarKind::Date:
    out = std::get<TVarDate>(m_value).Value;
    return true;
  case TVarKind::String:
  case TVarKind::WString:
    return TryStrToFloat(WideStringView(ToWideString()), out);
  default:
    return false;
  }
}

bool Variant::ToBool() const {
  bool v = false;
  return TryToBool(v) && v;
}

int32_t Variant::ToInt() const {
  int64_t v = 0;
  if (!TryToInt64(v))
    return 0;
  // A value beyond 32 bits gives 0 instead of wrapping: 3000000000 becomes 0, not -1294967296.
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    return 0;
  return static_cast<int32_t>(v);
}

int64_t Variant::ToInt64() const {
  int64_t v = 0;
  return TryToInt64(v) ? v : 0;
}

double Variant::ToDouble() const {
  double v = 0;
  return TryToDouble(v) ? v : 0;
}

std::string Variant::ToString() const {
  switch (Kind()) {
  case TVarKind::Boolean:
    return std::get<bool>(m_value) ? "True" : "False";
  case TVarKind::Integer:
    return IntToStr(std::get<int32_t>(m_value));
  case TVarKind::Int64:
    return IntToStr(std::get<int64_t>(m_value));
  case TVarKind::Double:
    return FloatToStr(std::get<double>(m_value));
  case TVarKind::String:
    return std::get<std::string>(m_value);
  case TVarKind::WString:
    return WideToUtf8(std::get<WideString>(m_value));
  case TVarKind::Date: // the locale's text is the platform's (plat::CurrentLocale)
    return DateTimeToIsoText(std::get<TVarDate>(m_value).Value);
  default:
    return {};
  }
}

WideString Variant::ToWideString() const {
  // Returned directly, not by way of ToString, whose UTF-8 form would turn a lone surrogate into
  // U+FFFD.
  if (Kind() == TVarKind::WString)
    return std::get<WideString>(m_value);
  return Utf8ToWide(ToString());
}

std::shared_ptr<TDispatchObject> Variant::AsDispatch() const {
  if (Kind() != TVarKind::Dispatch)
    return nullptr;
  return std::get<std::shared_ptr<TDispatchObject>>(m_value);
}

// The pointer is borrowed: it stays valid only while some Variant still shares this array.
const Variant::Array *Variant::AsArray() const {
  if (Kind() != TVarKind::Array)
    return nullptr;
  return std::get<std::shared_ptr<const Array>>(m_value).get();
}

bool operator==(const Variant &a, const Variant &b) {
  if (a.Kind() != b.Kind())
    return false;
  // Arrays are compared element by element, since comparing m_value would compare the shared
  // pointers and call two equal lists different. Dispatch objects do compare by pointer, so they
  // are equal only when they are the same object.
  if (a.Kind() == TVarKind::Array)
    return *a.AsArray() == *b.AsArray();
  return a.m_value == b.m_value;
}
