#include "AudioPlayer.h"

int AudioPlayer::decodeToPcm(const QString&, const QString&, const QString&)
{
    return -1;
}

int AudioPlayer::resamplePcmFile(const QString&, int, AVSampleFormat, const AVChannelLayout&, const QString&, int,
                                 AVSampleFormat, const AVChannelLayout&)
{
    return -1;
}
