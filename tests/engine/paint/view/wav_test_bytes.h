#pragma once

// A hand-made WAV for the tests of sounds refused on import.
#include <QByteArray>

namespace orv::test {

// A mono 16-bit WAV whose header tells rate Hz and declaredBytes of samples,
// holding heldBytes of them.
inline QByteArray wavBytes(quint32 rate, quint32 declaredBytes, int heldBytes)
{
    QByteArray bytes;
    const auto put = [&bytes](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    bytes.append("RIFF");
    put(36 + declaredBytes, 4);
    bytes.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes.append("data");
    put(declaredBytes, 4);
    for (int i = 0; i < heldBytes; ++i)
        bytes.append(char((i * 37) & 0xFF));
    return bytes;
}

} // namespace orv::test
