// What the site is made from: the run's findings, read only.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "symbols/file_listing.h"
#include "symbols/symbol_store.h"

namespace vorn {

class WorkFile;

struct SiteInput {
  const FuncTable& functions;
  const VarTable& globals;
  const std::vector<std::string>& module_names;  // by module index; 0 is "[unknown]"
  const FileListing& listing;                    // the files read, with their paths
  const std::vector<std::string>& type_names;    // by type index
  int type_count = 0;                            // entries of type_names in use
  const WorkFile& work_file;                     // the detail records, all written out
  bool windows = false;                          // -m: the tree starts at WinMain and the window procedures
  const std::vector<std::string>& window_procs;  // in order of capture
  int threads = 1;
  // Set from outside (a signal) to stop the writing: the files written so
  // far are removed and the directory is left as it was.
  const std::atomic<bool>* stop = nullptr;
};

}  // namespace vorn
