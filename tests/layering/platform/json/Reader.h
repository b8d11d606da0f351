#pragma once

// A platform piece that reaches up into the dashboard: the check refuses it.
#include "dashboard/UPrincipal.h"
#include "platform/format/Text.h"
