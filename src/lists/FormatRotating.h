// printf-style formatting into one of four rotating static buffers.
#pragma once

// Formats into the next of four 4096-byte buffers and returns it. A result stays
// intact until four further calls have been made. Longer results are cut at 4095
// characters. Worker thread only: the slot index is not protected.
const char* FormatRotating(const char* format, ...);
