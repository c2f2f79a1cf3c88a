#pragma once
// A reduced copy of the working image for skew measurement.
#include "model/image/work_image.h"

// Makes a copy of the working image `factor` times smaller each way: a target
// pixel is black when any pixel of its factor x factor block is. Target rows
// are ((row bytes x 8 / factor + 15) / 16) x 2 bytes, there are
// (height + factor - 1) / factor of them (the last block of an uneven height
// takes the rows that remain); the header block is a copy of the image's with
// biWidth = target row bytes x 8 and biHeight = target rows.
// 1 made (both out handles are the caller's), 0 when the image is missing or
// memory is short (out handles null).
int ReduceImage(const WorkImage &image, int factor, HGLOBAL *phHeader, HGLOBAL *phBits);

// The same reduction by 2 over raw rows (top row first), into `dst` of
// dstRows x dstRowBytes bytes; for callers that keep their own buffers.
void ReduceRowsBy2(const uint8_t *src, int srcRowBytes, int srcRows, uint8_t *dst, int dstRowBytes);
