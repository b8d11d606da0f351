// The kernel for x86-64 processors with AVX-512; used only where the
// processor has them, so the program still starts on any x86-64. Built with
// that instruction set (platform/json/CMakeLists.txt).
#include "platform/json/JsonKernelPrelude.h"

#define SIMDJSON_BUILTIN_IMPLEMENTATION icelake
#define LUMETO_JSON_KERNEL icelake
#define LUMETO_JSON_KERNEL_OPS icelakeOps
#include "platform/json/JsonStreamKernel.inl"
