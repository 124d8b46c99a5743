#pragma once

#include "AudioMixer.h"

#include <QString>

// What both audio imports (a slice, a sound frame) accept and tell the user.
namespace orv::audioimport {
// The accepted length of an imported sound, seconds.
inline constexpr double kMinSeconds = 0.2;
inline constexpr double kMaxSeconds = AudioMixer::kLongestSoundSeconds;

inline const QString kImporting = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在导入音频"));
inline const QString kBadFile = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "音频文件错误"));
inline const QString kTooShort = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "录音过短，请重试"));
inline const QString kTooLong = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "录音过长，请重试"));
inline const QString kNoSound = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "音频文件没有声音"));
inline const QString kFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导入音频文件失败!"));
inline const QString kDone = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "导入音频文件成功!"));

// The message for a decoded length, empty when it is accepted (-1: nothing
// could be decoded; AudioMixer::kNoSound: nothing to hear). A damaged file
// (one holding less than its header declares) too short to take is told as
// a bad file: the recording's message would blame the sound, not the file.
inline QString refusalFor(double seconds, bool damaged)
{
    if (seconds == AudioMixer::kNoSound)
        return kNoSound;
    if (seconds < 0)
        return kBadFile;
    if (seconds < kMinSeconds)
        return damaged ? kBadFile : kTooShort;
    if (seconds > kMaxSeconds)
        return kTooLong;
    return {};
}
} // namespace orv::audioimport
