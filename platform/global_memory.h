#pragma once
// Movable "global memory" blocks, as the original kept images and scratch
// buffers: a handle that owns a block, locked to a pointer only while used.
// Here the block never moves; the lock count is kept so misuse shows in tests.
#include "platform/win_types.h"

#include <cstddef>

struct GlobalBlock;
using HGLOBAL = GlobalBlock *;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the size is 0 is allowed (an empty block); null result means out
// of memory or a size above the cap.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Keeps the contents up to the smaller size; new bytes are zero with
// GMEM_ZEROINIT. Null on failure, the old block then stays valid.
HGLOBAL GlobalReAlloc(HGLOBAL h, size_t bytes, UINT flags);
void *GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);
// Returns null on success, as the original call does.
HGLOBAL GlobalFree(HGLOBAL h);
size_t GlobalSize(HGLOBAL h);

namespace platform {
// The largest block handed out (hostile image headers must not allocate
// gigabytes). Default 512 MiB.
void SetGlobalAllocCap(size_t bytes);
size_t GlobalAllocCap();
// Test hook: the next n allocations succeed, then they fail (negative: never).
void SetGlobalAllocFailAfter(long n);
} // namespace platform
