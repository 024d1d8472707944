#pragma once
// Number routines of the 2D toolkit and its locale-free number text: "." always, whole values
// without decimals, others with exactly three.

#include <string>
#include <string_view>

float plMaxFloat(float a, float b); // A on a tie
float plMinFloat(float a, float b); // A on a tie
// Min when X < Min, Max when X > Max, else X.
float plMinMax(float x, float min, float max);

// 2 -> "2", -15 -> "-15", 1.5 -> "1.500" (printf's "%.3f": halves of the exact binary value
// go to the even neighbour). NaN and infinities give "NAN", "INF", "-INF".
std::string plFloatToStr(float x);
// The number in S with "." as separator, an exponent allowed, blanks around it ignored; 0 for
// anything that is not a number or does not fit a single.
float plStrToFloat(std::string_view text);

// Cuts the first token off Text: characters in Stops end the token and stay in Text; other
// characters leave Text and end the token when they are in Separators, else join Token. Then
// Token and the rest of Text are trimmed. With both sets empty all of Text becomes Token.
void FetchToken(std::string &text, std::string_view separators, std::string_view stops,
                std::string &token);
