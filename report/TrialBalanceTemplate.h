#pragma once

#include "platform/report/ReportPage.h"

namespace lumeto::report {

// The design of the printed trial balance (frxReport1): one A4 landscape
// page with the title area, the footer and the five columns of blocks.
// Every text that the filling overwrites is a named memo holding its
// design placeholder.
reporting::ReportTemplate frxReport1Template();

} // namespace lumeto::report
