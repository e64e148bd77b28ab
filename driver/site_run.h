// The run's end with --html: the site instead of the report.
#pragma once

namespace vorn {

struct RunContext;

// Before the scan: 0 when the site's directory may be written, else 1
// with the message shown.
int check_site_target(RunContext& ctx);

// After the scan: writes the site from what the run found; the exit status.
int write_site_of_run(RunContext& ctx);

}  // namespace vorn
