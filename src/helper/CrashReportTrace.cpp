// backward-cpp's stack traces, resolved through libdw (function names,
// source lines and snippets from the debug information).
#define BACKWARD_HAS_DW 1
#include <backward.hpp>
// Only backward.hpp reads it; the sources after this one need not see it.
#undef BACKWARD_HAS_DW

#include "helper/CrashMgr.h"
#include "helper/CrashReport.h"

#include <sstream>

namespace {
constexpr std::size_t kKeepFrames = 32;
constexpr std::size_t kSkipFrames = 8;
} // namespace

QByteArray CrashMgr::stackTraceText(void* fromAddress, void* context, void* errorAddress)
{
    backward::StackTrace trace;
    if (fromAddress) {
        // Walks kKeepFrames + 8 and begins at the failing frame: the
        // handler's own frames and the signal dispatch are left out whatever
        // their number.
        trace.load_from(fromAddress, kKeepFrames, context, errorAddress);
    } else {
        trace.load_here(kKeepFrames, context, errorAddress);
        trace.skip_n_firsts(kSkipFrames);
    }
    backward::Printer printer;
    std::ostringstream out;
    printer.print(trace, out);
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

void orv::crash::warmUpStackWalk()
{
    backward::StackTrace trace;
    trace.load_here(kKeepFrames);
}
