// Per-pixel loops built for more than one processor. Where the compiler can
// make a function in versions for several instruction sets and pick one as
// the program loads (GCC and clang on x86-64 Linux), SALTLAB_CLONED gives it
// an AVX2 version beside the default one; elsewhere (WebAssembly in the
// browser, other processors) it is the one default version.
#pragma once

#if defined(__x86_64__) && defined(__linux__) && !defined(__EMSCRIPTEN__)
#define SALTLAB_CLONED __attribute__((target_clones("avx2", "default")))
#else
#define SALTLAB_CLONED
#endif
