#pragma once
// Cursors by the class library's names and values. A TCursor indexes the screen's cursor table
// (TScreen::Cursors): the negative values are the standard shapes, 0 is the default (the
// arrow), and positive values are slots a program fills with a shape of its choice.

#include <cstdint>
#include <string>
#include <string_view>

using TCursor = int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;

// The shapes the window layer can show. A cursor value resolves to one of them through the
// screen's cursor table.
enum class TCursorShape : uint8_t {
  Arrow,
  None, // hidden
  Cross,
  IBeam,
  SizeNESW,
  SizeNS,
  SizeNWSE,
  SizeWE,
  UpArrow,
  Wait,
  Drag,
  NoDrop,
  HSplit,
  VSplit,
  MultiDrag,
  SQLWait,
  No,
  AppStarting,
  Help,
  HandPoint,
  SizeAll,
};

// The standard cursor's shape; Arrow for values that are not standard.
TCursorShape StandardCursorShape(TCursor cursor);

// "crHandPoint" for -21; false for values without a name.
bool CursorToIdent(TCursor cursor, std::string &ident);
// The value of a name, ignoring case; false for an unknown name.
bool IdentToCursor(std::string_view ident, TCursor &cursor);
// The name, or the number as text for a value without one.
std::string CursorToString(TCursor cursor);
// A name or a number; crDefault for anything else.
TCursor StringToCursor(std::string_view text);
