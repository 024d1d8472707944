#pragma once
// Fills and copies over 32-bit pixel buffers. Null buffers and counts below 1 do nothing.

#include <cstdint>

// Reverses the order of Count bytes in place.
void plReverseBytes(void *p, int count);
// Copies Count words; the ranges may overlap.
void plMoveLongword(const uint32_t *source, uint32_t *dest, int count);
void plFillLongword(uint32_t *dest, int count, uint32_t value);
// Sets the top (alpha) byte of Count pixels.
void plFillAlpha(uint32_t *dest, int count, uint8_t alpha);
// In a Width x Height buffer, fills the columns X1 .. min(X2, Width) - 1 of the rows
// Y1 .. min(Y2, Height) - 1 with Value. Negative starts are taken as 0.
void plFillLongwordRect(uint32_t *dest, int width, int height, int x1, int y1, int x2, int y2,
                        uint32_t value);
