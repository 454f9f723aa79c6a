#pragma once

#include <stdint.h>

/* The colour (0xRRGGBB) the test pattern has at a point of its window. Every pixel of a
   1440x900 area differs from its neighbours, so an offset or a scaled copy shows. */
static inline uint32_t pattern_pixel(int x, int y)
{
    const uint32_t r = (uint32_t)x & 0xffu;
    const uint32_t g = (uint32_t)y & 0xffu;
    const uint32_t b = (((uint32_t)x >> 8) * 37u + ((uint32_t)y >> 8) * 71u + 11u) & 0xffu;
    return (r << 16) | (g << 8) | b;
}
