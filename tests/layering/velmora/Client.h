#pragma once

// velmora and resources stand side by side: neither includes the other.
#include "platform/json/Reader.h"
#include "resources/BoardLayout.h"
