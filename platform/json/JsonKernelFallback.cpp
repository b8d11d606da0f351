// The kernel that runs on any processor.
#include "platform/json/JsonKernelPrelude.h"

#define SIMDJSON_BUILTIN_IMPLEMENTATION fallback
#define LUMETO_JSON_KERNEL fallback
#define LUMETO_JSON_KERNEL_OPS fallbackOps
#include "platform/json/JsonStreamKernel.inl"
