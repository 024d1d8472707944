#pragma once
// Small integer helpers.

// A uniform integer in 0..N-1; 0 when N is not positive.
int RandomInt(int n);
int IntMax(int a, int b);
int IntMin(int a, int b);
float FloatMax(float a, float b);
