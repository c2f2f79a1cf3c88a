/*
 * Implements the memory handles on the C heap: each handle points to a separate record with the
 * data pointer, size and lock count. Allocation and resizing both pass one gate first, driven by
 * two file-wide settings.
 */
#include "platform/global_memory.h"

#include <cstdlib>
#include <new>
#include <cstring>

struct GlobalBlock {
    void *data = nullptr;
    size_t size = 0;
    int locks = 0;
};

namespace {
size_t g_cap = size_t(512) << 20;
long g_failAfter = -1;

// An oversized request is refused before the countdown, so it uses up none of the permitted
// successes. Starting from 2, two requests pass, then all fail at 0 until it is set again.
bool allowAllocation(size_t bytes) {
    if (bytes > g_cap)
        return false;
    if (g_failAfter == 0)
        return false;
    if (g_failAfter > 0)
        --g_failAfter;
    return true;
}
} // namespace

namespace platform {
void SetGlobalAllocCap(size_t bytes) { g_cap = bytes; }
size_t GlobalAllocCap() { return g_cap; }
void SetGlobalAllocFailAfter(long n) { g_failAfter = n; }
} // namespace platform

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    if (!allowAllocation(bytes))
        return nullptr;
    auto *b = new (std::nothrow) GlobalBlock;
    if (!b)
        return nullptr;
    // One spare byte so a zero-size block still has a distinct address.
    b->data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes + 1, 1) : std::malloc(bytes + 1);
    if (!b->data) {
        delete b;
        return nullptr;
    }
    b->size = bytes;
    return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, size_t bytes, UINT flags) {
    if (!h || !allowAllocation(bytes))
        return nullptr;
    void *p = std::realloc(h->data, bytes + 1);
    if (!p)
        return nullptr;
    // Needs the old size, so h->size is updated afterwards: growing 10 to 16 clears bytes 10 to
    // 15.
    if ((flags & GMEM_ZEROINIT) && bytes > h->size)
        std::memset(static_cast<char *>(p) + h->size, 0, bytes - h->size);
    h->data = p;
    h->size = bytes;
    return h;
}

void *GlobalLock(HGLOBAL h) {
    if (!h)
        return nullptr;
    ++h->locks;
    return h->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    if (h && h->locks > 0)
        --h->locks;
    // True while locks remain: after two locks, the first unlock returns true, the second false.
    return h && h->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    if (h) {
        std::free(h->data);
        delete h;
    }
    return nullptr;
}

size_t GlobalSize(HGLOBAL h) { return h ? h->size : 0; }
