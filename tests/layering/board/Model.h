#pragma once

// The board borrowing from the detail window above it, and from Qt: both refused.
#include "detail/DetailSession.h"
#include "site/Stores.h"
#include <QString>
