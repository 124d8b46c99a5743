#pragma once

// FFmpeg's own messages go to the program's log instead of standard error:
// its warnings and errors as warnings of category "orv.media", and nothing
// below them (the encoders' option strings and progress chatter). Every
// place that opens a file or a codec with FFmpeg calls this first; the
// first call installs it.
namespace orv::media {
void routeFfmpegLog();
}
