// Build tool: enciphers one built-in resource with the engine's resource
// pass phrase, as the resource reader expects it.
#include "platform/aes_cipher.h"
#include "platform/engine_keys.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <plain file> <enciphered file>\n", argv[0]);
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto cipher = orv::platform::AesCipher::fromPassPhrase(orv::platform::EngineKeys::resourcePassPhrase());
    const QByteArray sealed = cipher.encrypt(in.readAll());
    QFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(sealed) != sealed.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
