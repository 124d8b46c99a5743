#pragma once

// Shared by the fuzz targets: seeds written where scripts/fuzz.sh asks for
// them (ORV_FUZZ_SEED_DIR, the corpus folder), and a scratch file for the
// readers that take a path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace orv::fuzz {

// The application object the readers that use Qt's plugins (SQL drivers,
// platform) need; its arguments are its own, so that Qt takes none of
// libFuzzer's. It lives to the end of the process, past the statics that
// may still use it.
template <class Application>
void startApplication()
{
    static int argc = 1;
    static char name[] = "orv-fuzz";
    static char* argv[] = {name, nullptr};
    static Application* application = new Application(argc, argv);
    (void)application;
}

inline void writeSeeds(const std::vector<QByteArray>& seeds)
{
    const QString dir = qEnvironmentVariable("ORV_FUZZ_SEED_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        QFile file(QDir(dir).filePath(QStringLiteral("seed-%1").arg(i)));
        if (file.open(QIODevice::WriteOnly))
            file.write(seeds[i]);
    }
}

// A file of this process's own that holds the input.
inline QString inputFile(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/orv-fuzz-%1.input").arg(::getpid());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// Whether text holds word, compared byte by byte: libFuzzer takes the words
// a target passes to memcmp and the like for its dictionary, and would put
// this one into its inputs.
inline bool mentions(const std::string& text, const char* word)
{
    for (size_t start = 0; text[start] != '\0'; ++start) {
        size_t i = 0;
        while (word[i] != '\0' && text[start + i] == word[i])
            ++i;
        if (word[i] == '\0')
            return true;
    }
    return false;
}

// Protobuf logs a line for every string field of invalid UTF-8 it parses,
// which a mutated record has in most runs: those lines go, the others are
// printed as protobuf prints them.
inline void quietProtobufUtf8Lines()
{
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel level, const char* file, int line,
                                       const std::string& message) {
        if (mentions(message, "invalid UTF-8"))
            return;
        static const char* const names[] = {"INFO", "WARNING", "ERROR", "FATAL"};
        std::fprintf(stderr, "[libprotobuf %s %s:%d] %s\n", names[std::min(int(level), 3)], file, line,
                     message.c_str());
    });
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace orv::fuzz
