#include "driver/site_run.h"

#include "driver/fatal.h"
#include "driver/run_context.h"
#include "site/site_writer.h"

namespace vorn {

int check_site_target(RunContext& ctx) {
  std::string message = check_site_directory(ctx.options.long_options.html_dir);
  if (message.empty()) return 0;
  write_error(ctx, message + "\n");
  return 1;
}

int write_site_of_run(RunContext& ctx) {
  ctx.work_file.finish_writing();
  SiteInput in{ctx.symbols.func_tree,
               ctx.symbols.global_tree,
               ctx.modules.module_table,
               ctx.modules.listing,
               ctx.scan.type_table,
               ctx.scan.type_count(),
               ctx.work_file,
               ctx.options.opt_windows == 1,
               ctx.scan.proc_list,
               ctx.threads};
  std::string message = write_site(in, ctx.options.long_options.html_dir);
  if (message.empty()) return 0;
  write_error(ctx, message + "\n");
  return 1;
}

}  // namespace vorn
