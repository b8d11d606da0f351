// The kernel for x86-64 processors with SSE4.2 and carry-less multiplication; used only where the
// processor has them, so the program still starts on any x86-64. Built with
// that instruction set (platform/json/CMakeLists.txt).
#include "platform/json/JsonKernelPrelude.h"

#define SIMDJSON_BUILTIN_IMPLEMENTATION westmere
#define LUMETO_JSON_KERNEL westmere
#define LUMETO_JSON_KERNEL_OPS westmereOps
#include "platform/json/JsonStreamKernel.inl"
