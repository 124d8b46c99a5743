#include "FfmpegLog.h"

#include <QLoggingCategory>

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

Q_LOGGING_CATEGORY(lcOrvMedia, "orv.media")

namespace orv::media {

namespace {

void toProgramLog(void* owner, int level, const char* format, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(owner, level, format, args, line, sizeof line, &prefix);
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.isEmpty())
        qCWarning(lcOrvMedia).noquote() << text;
}

} // namespace

void routeFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&toProgramLog); });
}

} // namespace orv::media
