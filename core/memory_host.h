// A run embedded in another program (the language server): the sources come
// from the host's buffers where it has them, every output is discarded, and
// the host is told what the run finds as it finds it. A command-line run has
// no host, and each place below costs it one test of a pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class diagnostic_kind { error, warning, note };

class memory_host {
  public:
    virtual ~memory_host() = default;

    // The text the host holds for a source of this name (as the run opens
    // it), or nullptr to read the file from disk. It must stay unchanged
    // until the run ends.
    virtual const std::string *source_text(const std::string &name) = 0;

    // A diagnostic about a line of the innermost open file (the line being
    // read, or an earlier one), in the pass that gives it.
    virtual void diagnostic(diagnostic_kind kind, const char *message, std::int64_t line) = 0;
    // A diagnostic of the run, about no line (a source that cannot be
    // opened, a fatal stop).
    virtual void run_diagnostic(diagnostic_kind kind, const std::string &message) = 0;

    // Pass 1 defined the symbol numbered node on the line being read.
    virtual void symbol_defined(std::uint32_t node) = 0;
    // A symbol term of the line being read: its place in the operand text,
    // and its node, or no_node when the name is not defined (yet).
    static constexpr std::uint32_t no_node = 0xFFFFFFFF;
    virtual void symbol_used(std::size_t operand_pos, std::size_t length, std::uint32_t node) = 0;

    // Pass 2: a byte of the line being read.
    virtual void byte_emitted(std::uint8_t value) = 0;
    // The line being read is done, in either pass.
    virtual void line_done() = 0;
};
