/*
 * Writes the whole site into a temporary directory beside the target and swaps it into place at
 * the end, so a failure reported before then leaves the target as it was. write_site checks the
 * target, makes the directories and assets, fills the tables, and has SiteJobs write the pages and
 * data files on several threads. The workers share one job list through an atomic counter; the
 * first error is kept and stops the rest. Results travel as text, where empty means success.
 */
#include "site/site_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dir_tree.h"
#include "platform/output.h"
#include "platform/text_file.h"
#include "site/page_frame.h"
#include "site/site_assets.h"
#include "site/site_data.h"
#include "site/source_page.h"
#include "symbols/work_file.h"

namespace vorn {

// Written after all other files, so its presence means a finished site; check_site_directory lets
// a directory that is not empty be replaced only if it holds this name.
const char kSiteMarker[] = ".vorn-site";

namespace {

constexpr std::size_t kFileBuffer = std::size_t{1} << 18;

std::string error_text(int e) { return std::strerror(e); }

// dir without the slashes at its end ("/" stays).
std::string trimmed(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// The directory that holds dir, and dir's own name in it, both resolved,
// so that "." or "a/.." still name a place a directory can be renamed in.
bool split_target(const std::string& dir, std::string& parent, std::string& name) {
  std::string d = trimmed(dir);
  char buf[PATH_MAX];
  if (path_kind(d) == PathKind::directory) {
    // An existing directory is resolved whole: run in /srv/docs, "." gives parent /srv and name
    // docs.
    if (::realpath(d.c_str(), buf) == nullptr) return false;
    d = buf;
  } else {
    // realpath fails on a path that does not exist, so only the directory above is resolved and
    // the last name put back: "site" uses ".", "/site" uses "/".
    std::size_t slash = d.rfind('/');
    std::string up = slash == std::string::npos ? "." : slash == 0 ? "/" : d.substr(0, slash);
    if (::realpath(up.c_str(), buf) == nullptr) return false;
    std::string base = slash == std::string::npos ? d : d.substr(slash + 1);
    d = std::string(buf) + (std::string(buf) == "/" ? "" : "/") + base;
  }
  std::size_t slash = d.rfind('/');
  if (slash == std::string::npos || slash + 1 == d.size()) return false;
  parent = slash == 0 ? "/" : d.substr(0, slash);
  name = d.substr(slash + 1);
  return true;
}

bool write_file(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  Output out(fd, 4096);
  out.put(text);
  out.flush();
  bool ok = !out.failed();
  // close is called whether or not the writing failed, and its own error counts, since some file
  // systems report a failed write only then.
  return ::close(fd) == 0 && ok;
}

// The pages that are the same for every site but for their title: the
// script builds their content from the data.
void put_shell(Output& out, std::string_view title, std::string_view kind) {
  put_page_head(out, title, "", kind);
  out.put("<main id=main><p class=note>Loading&hellip;</p></main>\n");
  out.put("<noscript><p class=note>These pages are made by their script.</p></noscript>\n");
  out.put("<script src=data/modules.js></script>\n<script src=data/names.js></script>\n");
  if (kind == "tree") out.put("<script src=data/tree.js></script>\n");
  put_page_end(out);
}

enum class JobKind { function_details, source, function_list, global_list, global_details, single };

struct Job {
  JobKind kind;
  // A chunk number, for source a place in the listing, for single a place in kNames.
  std::size_t index;
};

// Serves one run: jobs_ is built before the workers start and only read after that, next_ and
// failed_ are atomic, and error_ is guarded by mutex_ while they work. in and tables are held by
// reference and must outlive it.
class SiteJobs {
 public:
  SiteJobs(const SiteInput& in, const SiteTables& tables, std::string root)
      : in_(in), tables_(tables), links_(in), root_(std::move(root)) {}

  std::string run() {
    const std::size_t nf = tables_.functions.size();
    const std::size_t ng = tables_.globals.size();
    for (std::size_t k = 0; k * kFunctionChunk < nf; ++k) jobs_.push_back({JobKind::function_details, k});
    for (std::size_t i = 0; i < in_.listing.size(); ++i)
      if (in_.listing[i].kind != ListedFile::Kind::unopened) jobs_.push_back({JobKind::source, i});
    for (std::size_t k = 0; k * kGlobalChunk < ng; ++k) jobs_.push_back({JobKind::global_details, k});
    for (std::size_t k = 0; k * kListChunk < nf; ++k) jobs_.push_back({JobKind::function_list, k});
    for (std::size_t k = 0; k * kListChunk < ng; ++k) jobs_.push_back({JobKind::global_list, k});
    for (std::size_t k = 0; k < kSingles; ++k) jobs_.push_back({JobKind::single, k});

    const int workers = in_.threads < 1 ? 1 : in_.threads;
    std::vector<std::thread> threads;
    for (int t = 1; t < workers; ++t) {
      try {
        threads.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // The jobs are not divided up beforehand, so fewer workers still do them all.
        break;
      }
    }
    work();
    for (std::thread& t : threads) t.join();
    return error_;
  }

 private:
  // kNames and the inner switch in do_job number the same files 0 to 6, so the three change
  // together.
  static constexpr std::size_t kSingles = 7;

  void work() {
    WorkFile reader;
    bool reading = false;
    TextBuffer text;
    for (;;) {
      // Each index goes to one worker. A job under way when another fails is still finished; its
      // worker sees the failure before the next.
      const std::size_t j = next_.fetch_add(1);
      if (j >= jobs_.size() || failed_.load()) return;
      if (in_.stop != nullptr && in_.stop->load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (error_.empty()) error_ = "stopped";
        failed_.store(true);
        return;
      }
      const Job& job = jobs_[j];
      // Set up at the first job that reads records, then kept for the worker's later ones.
      if (job.kind == JobKind::function_details && !reading) {
        reader.read_from(in_.work_file, 16);
        reading = true;
      }
      std::string message;
      // An exception that left a thread's function would end the program, so it becomes a message
      // like any other failure.
      try {
        message = do_job(job, reader, text);
      } catch (const std::bad_alloc&) {
        message = "out of memory";
      }
      if (!message.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (error_.empty()) error_ = message;
        failed_.store(true);
        return;
      }
    }
  }

  std::string chunk_path(const char* dir, std::size_t k) const {
    return root_ + "/data/" + dir + "/" + std::to_string(k) + ".js";
  }

  std::string do_job(const Job& job, WorkFile& reader, TextBuffer& text) {
    std::string path;
    switch (job.kind) {
      case JobKind::function_details: path = chunk_path("fd", job.index); break;
      case JobKind::global_details: path = chunk_path("gd", job.index); break;
      case JobKind::function_list: path = chunk_path("fl", job.index); break;
      case JobKind::global_list: path = chunk_path("gl", job.index); break;
      case JobKind::source:
        // Named by module number and not by place in the listing, so two opened files must not
        // share a number.
        path = root_ + "/s/" + std::to_string(in_.listing[job.index].module) + ".html";
        break;
      case JobKind::single: {
        static const char* const kNames[kSingles] = {"data/modules.js", "data/names.js", "data/tree.js", "index.html",
                                                     "f.html",          "g.html",        "tree.html"};
        path = root_ + "/" + kNames[job.index];
        break;
      }
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return "cannot write " + path + ": " + error_text(errno);
    // Out of memory below ends the whole site, and the file is closed on
    // the way out all the same.
    struct CloseOnThrow {
      int fd;
      ~CloseOnThrow() {
        if (fd >= 0) ::close(fd);
      }
    } guard{fd};
    // Declared after guard, so on a throw out is destroyed first, while fd is still open.
    Output out(fd, kFileBuffer);
    switch (job.kind) {
      case JobKind::function_details: put_function_details(out, in_, tables_, job.index, reader); break;
      case JobKind::global_details: put_global_details(out, in_, tables_, job.index); break;
      case JobKind::function_list: put_function_list(out, in_, tables_, job.index); break;
      case JobKind::global_list: put_global_list(out, in_, tables_, job.index); break;
      case JobKind::source: {
        const ListedFile& file = in_.listing[job.index];
        // A source that no longer opens does not fail the site: its page is written with no text
        // and opened false.
        bool opened = read_text_file(file.path, text);
        put_source_page(out, links_, file, opened ? std::string_view(text.data(), text.size()) : std::string_view(),
                        opened);
        break;
      }
      case JobKind::single:
        switch (job.index) {
          case 0: put_modules_data(out, in_); break;
          case 1: put_names_data(out, tables_); break;
          case 2: put_tree_data(out, in_); break;
          case 3: put_shell(out, "Vorn cross reference", "index"); break;
          case 4: put_shell(out, "Function", "function"); break;
          case 5: put_shell(out, "Global", "global"); break;
          default: put_shell(out, "Call tree", "tree"); break;
        }
        break;
    }
    out.flush();
    const int write_error = out.failed() ? out.error_number() : 0;
    // Disarmed before the close, since a second close could hit a file another worker has just
    // been given under the same number.
    guard.fd = -1;
    if (::close(fd) != 0 && write_error == 0) return "cannot write " + path + ": " + error_text(errno);
    if (write_error != 0) return "cannot write " + path + ": " + error_text(write_error);
    return std::string();
  }

  const SiteInput& in_;
  const SiteTables& tables_;
  SourceLinks links_;
  std::string root_;
  std::vector<Job> jobs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::string error_;
};

}  // namespace

// Only looks and changes nothing. Empty text means dir can be used: it is missing with a directory
// above it, empty, or an earlier site.
std::string check_site_directory(const std::string& dir) {
  int e = 0;
  const std::string d = trimmed(dir);
  switch (path_kind(d, &e)) {
    case PathKind::missing: {
      // Made at the end, beside what is there: the directory above must be.
      const std::size_t slash = d.rfind('/');
      const std::string up = slash == std::string::npos ? "." : slash == 0 ? "/" : d.substr(0, slash);
      if (path_kind(up) != PathKind::directory)
        return "vorn: --html: cannot make " + dir + ": " + up + " is not a directory; nothing was written";
      return std::string();
    }
    case PathKind::other:
      if (e != 0) return "vorn: --html: cannot use " + dir + ": " + error_text(e);
      return "vorn: --html: " + dir + " is not a directory; nothing was written";
    case PathKind::directory:
      break;
  }
  if (directory_is_empty(d)) return std::string();
  struct stat st;
  const std::string marker = d + "/" + kSiteMarker;
  // lstat does not follow links, so the marker has to be a regular file itself.
  if (::lstat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return std::string();
  return "vorn: --html: " + dir + " is not empty and holds no site written by vorn; nothing was written";
}

std::string write_site(const SiteInput& in, const std::string& dir) {
  std::string message = check_site_directory(dir);
  if (!message.empty()) return message;
  std::string parent, name;
  if (!split_target(dir, parent, name)) return "vorn: --html: cannot use " + dir + ": " + error_text(errno);
  const std::string target = (parent == "/" ? "" : parent) + "/" + name;
  // In the same parent as the target, so that it can be renamed into place: /srv/docs is built as
  // /srv/.docs.vorn- with an ending that makes it unique.
  const std::string temp = make_unique_directory((parent == "/" ? "" : parent) + "/." + name + ".vorn-");
  if (temp.empty()) return "vorn: --html: cannot make a directory beside " + dir + ": " + error_text(errno);
  // mkdtemp makes the directory for its owner alone; a site is read by all
  // whom the umask lets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0777 & ~mask);

  // why is made before the call, so removing the tree cannot change the errno it reports.
  auto fail = [&](const std::string& why) {
    remove_tree(temp);
    return "vorn: --html: " + why;
  };
  // A parent has to come before its subdirectories in this list.
  for (const char* sub : {"/assets", "/data", "/data/fd", "/data/fl", "/data/gd", "/data/gl", "/s"})
    if (::mkdir((temp + sub).c_str(), 0777) != 0) return fail("cannot make " + temp + sub + ": " + error_text(errno));
  for (std::size_t i = 0; i < kSiteAssetCount; ++i) {
    const std::string path = temp + "/assets/" + kSiteAssets[i].name;
    if (!write_file(path, kSiteAssets[i].text)) return fail("cannot write " + path + ": " + error_text(errno));
  }

  SiteTables tables = make_site_tables(in);
  find_calls(in, tables);
  std::string failure;
  try {
    SiteJobs jobs(in, tables, temp);
    failure = jobs.run();
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  }
  if (!failure.empty()) return fail(failure);
  if (!write_file(temp + "/" + kSiteMarker, "A site written by vorn: it may be written over by the next.\n"))
    return fail("cannot write " + temp + "/" + kSiteMarker + ": " + error_text(errno));

  // work looks at stop only between jobs, so one set during the last job is seen here, the final
  // chance before the old site is replaced.
  if (in.stop != nullptr && in.stop->load()) return fail("stopped");
  // Asked again because the target may have come or gone while the site was written.
  const bool exists = path_kind(target) == PathKind::directory;
  if (int e = swap_directory_into_place(temp, target, exists); e != 0)
    return fail("cannot put the site in place at " + dir + ": " + error_text(e));
  // What was there before, now at the temporary name.
  if (exists) remove_tree(temp);
  return std::string();
}

}  // namespace vorn
