#include "AudioPlayer.h"

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::start(int, int) {}

void AudioPlayer::write(const char*, int, float) {}

void AudioPlayer::stop() {}
