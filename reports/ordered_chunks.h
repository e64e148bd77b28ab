// Sections whose entries print independently of each other are formatted
// chunk by chunk on several threads; the text still reaches the report in
// the order of the entries, and only a few chunks are held at a time.
#pragma once

#include <cstddef>
#include <functional>

namespace vorn {

struct ReportContext;
class Output;
class WorkFile;

// Prints the entries [begin, end) on out, reading the work file through
// reader (a thread's own).
using ChunkPrinter = std::function<void(std::size_t begin, std::size_t end, Output& out, WorkFile& reader)>;

// The formatted text the workers may hold ahead of the writer, however many
// they are: beyond it a worker waits, unless its chunk is the next due.
constexpr std::size_t kReportAheadBudget = std::size_t{16} << 20;

// Prints entries [0, count) through print, in order, on ctx.out. A thread's
// reader keeps reader_blocks blocks of the work file (a chunk that reads
// each of its records once needs few).
void print_in_chunks(ReportContext& ctx, std::size_t count, std::size_t chunk, const ChunkPrinter& print,
                     std::size_t reader_blocks = 16);

}  // namespace vorn
