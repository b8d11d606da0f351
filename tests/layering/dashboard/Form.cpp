// Going down is allowed; test code is not product code.
#include "detail/UClique.h"
#include "site/SiteConfig.h"
#include "tests/support/QtApplication.h"
