/*
 * Renders the calling thread's stack as numbered text lines through execinfo's backtrace where
 * that header exists, and returns empty text elsewhere.
 */
#include "core/errors/stack_trace.h"

#include <cstdlib>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define VELMORANT_HAS_BACKTRACE 1
#endif

namespace velmorant {

QString currentStackTrace() {
#ifdef VELMORANT_HAS_BACKTRACE
    void* frames[48];
    // At most 48 frames are taken; frame 0 is skipped below, so the text holds up to 47 lines,
    // numbered from #0.
    const int count = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return {};
    QString text;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        text += QStringLiteral("#%1 %2\n").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
    }
    std::free(symbols);
    return text.trimmed();
#else
    return {};
#endif
}

}  // namespace velmorant
