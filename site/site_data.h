// The data files the pages load: the module table, the name lists, and the
// details of every function and global, in chunks of consecutive names.
// Each file is a script that hands its part to the page (vorn.put), since
// a page opened from disk may load scripts but not read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/output.h"
#include "site/site_input.h"

namespace vorn {

// Names per chunk: details are loaded one chunk per page, the lists all
// at once by the index.
constexpr std::size_t kFunctionChunk = 256;
constexpr std::size_t kGlobalChunk = 512;
constexpr std::size_t kListChunk = 4096;

// The functions and globals in name order, and what the pages need to know
// across records: which records call, and who calls or uses what.
struct SiteTables {
  const std::vector<FuncNode*>& functions;
  const std::vector<VarNode*>& globals;
  // By insertion index in the function tree: 1 when the function's record
  // has at least one call.
  std::vector<uint8_t> has_calls;
  // By insertion index in the function tree: the functions whose records
  // call it, as places in name order, ascending:
  // callers[caller_begin[i] .. caller_begin[i + 1]).
  std::vector<uint32_t> caller_begin;
  std::vector<uint32_t> callers;
  // The same by insertion index in the global tree: the functions whose
  // records list the global among their global uses.
  std::vector<uint32_t> user_begin;
  std::vector<uint32_t> users;
};

SiteTables make_site_tables(const SiteInput& in);

// Fills has_calls, the callers and the users, reading every record once,
// in file order, in parts side by side on up to in.threads threads.
void find_calls(const SiteInput& in, SiteTables& tables);

void put_modules_data(Output& out, const SiteInput& in);
void put_names_data(Output& out, const SiteTables& tables);
void put_tree_data(Output& out, const SiteInput& in);
void put_function_list(Output& out, const SiteInput& in, const SiteTables& tables, std::size_t chunk);
void put_global_list(Output& out, const SiteInput& in, const SiteTables& tables, std::size_t chunk);
// reader: a reader of the work file of the thread's own.
void put_function_details(Output& out, const SiteInput& in, const SiteTables& tables, std::size_t chunk,
                          WorkFile& reader);
void put_global_details(Output& out, const SiteInput& in, const SiteTables& tables, std::size_t chunk);

}  // namespace vorn
