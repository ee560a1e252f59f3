// HX_CLONES_AVX2 before a function builds it for the base instruction set and for AVX2, the
// loader picking the one the processor runs. AVX2 brings wider registers and gathers but no
// fused multiply-add, so both give the same results. Under ThreadSanitizer the loader's
// choice would run before the sanitizer is ready (and crash), so such builds keep the base
// version only.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define HX_CLONES_AVX2
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HX_CLONES_AVX2
#endif
#endif

#ifndef HX_CLONES_AVX2
#define HX_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
#endif
