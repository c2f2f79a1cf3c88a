#pragma once
// Hot loops built for the x86-64-v3 (or AVX2) processors as well as the
// baseline, the right one picked at load time. GCC only: clang 14 neither
// multiversions a function template nor gives a multiversioned function of
// outside linkage its plain name (callers in other files fail to link), so
// the clang (fuzz) build makes the baseline alone.
#if defined(__clang__)
#define LUMINARIS_CLONES_V3
#define LUMINARIS_CLONES_AVX2
#else
#define LUMINARIS_CLONES_V3 __attribute__((target_clones("arch=x86-64-v3", "default")))
#define LUMINARIS_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
#endif
