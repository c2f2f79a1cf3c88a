#pragma once
// The header of a bi-level TIFF file, and its rows read through libtiff so
// that strips, fill order, photometric interpretation and compression are
// all honoured (the data offset alone cannot say how to read them).
#include <cstdint>

// Returns 0 on success, nonzero when the file cannot be read as a bi-level
// TIFF (or is wider or higher than 32767 pixels). Outputs, in order: width,
// height, bits per sample, compression, photometric interpretation, offset of
// the first strip, number of strips, fill order, horizontal and vertical
// resolution in dots per inch (0 when not given), invert flag (nonzero: the
// stored bits are 1 for white). Any output pointer may be null.
int get_header_tif(const char *path, int16_t *width, int16_t *height, int16_t *bitsPerSample,
                   int16_t *compression, int16_t *photometric, int32_t *dataOffset,
                   int32_t *stripCount, int16_t *fillOrder, int32_t *xDpi, int32_t *yDpi,
                   int16_t *invert);

// Reads the first page's rows top row first into `rows` (height rows of
// bytesPerRow bytes, MSB leftmost), 1 = black whatever the file stores; bits
// past the width are 0. 0 on success.
int read_rows_tif(const char *path, uint8_t *rows, int bytesPerRow, int height);
