// The package reader: ZIP end record and central directory, the entry header,
// stored and deflated covers, and every bound of the reader at and past its
// edge.

#include "cover_reader.h"
#include "package_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv::thumbtest {
namespace {

using namespace orv::com;
using thumbnail::kMaxPngBytes;

const HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
const HRESULT kTooLarge = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
const HRESULT kEof = HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const HRESULT kBadCompression = HRESULT_FROM_WIN32(ERROR_BAD_COMPRESSION_BUFFER);

HRESULT readCover(const Bytes& bytes, Bytes* png = nullptr, RecordingStream* use = nullptr)
{
    RecordingStream local(bytes);
    RecordingStream& stream = use ? *use : local;
    Bytes out;
    const HRESULT hr = thumbnail::readCoverPng(&stream, &out);
    if (FAILED(hr)) {
        EXPECT_TRUE(out.empty()) << "a failure leaves no bytes behind";
    }
    if (png)
        *png = out;
    return hr;
}

Bytes cover() { return makeFilledPng(64, 48, QColor(200, 30, 30, 255)); }
Bytes otherFiles() { return Bytes(300, 0x42); }

Bytes package(std::uint16_t method, const Bytes& content, const ZipOptions& options = {})
{
    return buildZip({{kDraftId, content, method}}, options).bytes;
}

TEST(CoverReader, StoredAndDeflatedEntriesYieldExactlyThePngThroughIend)
{
    const Bytes png = cover();
    for (std::uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        Bytes got;
        ASSERT_EQ(readCover(package(method, entryContent(png, otherFiles())), &got), S_OK);
        EXPECT_EQ(got, png);
    }
}

TEST(CoverReader, LaterEntriesAndTrailingFilesAreIgnored)
{
    const Bytes png = cover();
    const Bytes second = entryContent(makeFilledPng(8, 8, Qt::blue));
    for (std::uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        const Bytes zip = buildZip({{kDraftId, entryContent(png, otherFiles()), method},
                                    {"OrvinaPRO_ffffffffffffffffffffffffffffffff", second, method}})
                              .bytes;
        Bytes got;
        ASSERT_EQ(readCover(zip, &got), S_OK);
        EXPECT_EQ(got, png);
    }
}

TEST(CoverReader, FolderRecordsAreSkippedAndAnEmptyNameCountsAsAFile)
{
    const Bytes png = cover();
    const Bytes decoy = entryContent(makeFilledPng(4, 4, Qt::green));
    Bytes got;
    const Bytes zip = buildZip({{"drafts/", {}, 0}, {"old\\", {}, 0}, {kDraftId, entryContent(png), 8},
                                {"later", decoy, 8}})
                          .bytes;
    ASSERT_EQ(readCover(zip, &got), S_OK);
    EXPECT_EQ(got, png);

    ASSERT_EQ(readCover(buildZip({{"a/", {}, 0}, {"", entryContent(png), 0}}).bytes, &got), S_OK);
    EXPECT_EQ(got, png);

    EXPECT_EQ(readCover(buildZip({{"a/", {}, 0}, {"b\\", {}, 0}}).bytes), kNotFound);

    // The end record promises a second record the directory does not hold.
    ZipLayout shortDir = buildZip({{"a/", {}, 0}});
    putLe16(shortDir.bytes, shortDir.endRecordOffset + 8, 2);
    putLe16(shortDir.bytes, shortDir.endRecordOffset + 10, 2);
    EXPECT_EQ(readCover(shortDir.bytes), kBadFormat);
}

TEST(CoverReader, EndRecordWithCommentIsFoundAndAMisleadingOneIsSkipped)
{
    const Bytes png = cover();
    ZipOptions options;
    options.comment = "made by a test";
    Bytes got;
    ASSERT_EQ(readCover(package(8, entryContent(png), options), &got), S_OK);
    EXPECT_EQ(got, png);

    // A comment holding an end-record signature whose length does not reach
    // the end of the stream must not be taken for the real one.
    Bytes fake(22, 0);
    putLe32(fake, 0, 0x06054b50);
    putLe16(fake, 20, 3);
    options.comment = std::string(fake.begin(), fake.end()) + "tail";
    ASSERT_EQ(readCover(package(8, entryContent(png), options), &got), S_OK);
    EXPECT_EQ(got, png);

    // Bytes after the end record with no comment to cover them: no archive.
    Bytes trailing = package(8, entryContent(png));
    trailing.push_back(0);
    EXPECT_EQ(readCover(trailing), kBadFormat);
}

TEST(CoverReader, SmallestStreamBound)
{
    EXPECT_EQ(readCover({}), kBadFormat);
    EXPECT_EQ(readCover(Bytes(21, 0)), E_INVALIDARG);
    // 22 bytes: just an empty archive's end record, which has no entry.
    const Bytes empty = buildZip({}).bytes;
    ASSERT_EQ(empty.size(), 22u);
    EXPECT_EQ(readCover(empty), kNotFound);
    EXPECT_EQ(readCover(Bytes(22, 0)), kBadFormat);
}

TEST(CoverReader, EndRecordSearchCoversTheLongestCommentAndNoMore)
{
    const Bytes png = cover();
    ZipOptions options;
    options.comment.assign(65535, 'x');
    const Bytes zip = package(0, entryContent(png), options);
    RecordingStream stream(zip);
    Bytes got;
    ASSERT_EQ(readCover(zip, &got, &stream), S_OK);
    EXPECT_EQ(got, png);
    ASSERT_FALSE(stream.reads.empty());
    EXPECT_EQ(stream.reads.front().size, 65557u);
    EXPECT_EQ(stream.reads.front().offset, zip.size() - 65557);

    // One byte more after the longest comment puts the record out of reach.
    Bytes past = zip;
    past.push_back('x');
    EXPECT_EQ(readCover(past), kBadFormat);

    // A small stream is read whole.
    const Bytes small = package(8, entryContent(png));
    RecordingStream smallStream(small);
    ASSERT_EQ(readCover(small, nullptr, &smallStream), S_OK);
    EXPECT_EQ(smallStream.reads.front().size, small.size());
    EXPECT_EQ(smallStream.reads.front().offset, 0u);
}

TEST(CoverReader, CentralDirectorySizeBound)
{
    const Bytes png = cover();
    for (std::size_t size : {std::size_t{16777216}, std::size_t{16777217}}) {
        SCOPED_TRACE(size);
        ZipOptions options;
        options.centralDirectorySize = size;
        const ZipLayout zip = buildZip({{kDraftId, entryContent(png), 8}}, options);
        ASSERT_EQ(zip.endRecordOffset - zip.centralOffset, size);
        Bytes got;
        const HRESULT hr = readCover(zip.bytes, &got);
        if (size == 16777216) {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(got, png);
        } else {
            EXPECT_EQ(hr, kTooLarge);
        }
    }
}

TEST(CoverReader, EntryHeaderBound)
{
    // A method nobody supports tells whether the header check let the entry
    // through: 200 bytes stop there, 201 bytes reach the method check.
    for (std::size_t size : {std::size_t{199}, std::size_t{200}, std::size_t{201}}) {
        SCOPED_TRACE(size);
        const Bytes zip = buildZip({{kDraftId, Bytes(size, 1), 12}}).bytes;
        EXPECT_EQ(readCover(zip), size <= 200 ? kBadFormat : kNotSupported);
    }
    // A stored entry needs room for the PNG signature after the header.
    for (std::size_t size : {std::size_t{207}, std::size_t{208}}) {
        SCOPED_TRACE(size);
        Bytes content = entryContent(cover());
        content.resize(size);
        const ZipLayout zip = buildZip({{kDraftId, content, 0}});
        RecordingStream stream(zip.bytes);
        EXPECT_EQ(readCover(zip.bytes, nullptr, &stream), kBadFormat);
        const std::uint64_t signatureAt = zip.localHeaderOffsets[0] + 30 + kDraftId.size() + 200;
        const bool signatureRead =
            std::any_of(stream.reads.begin(), stream.reads.end(),
                        [&](const RecordingStream::ReadCall& r) { return r.offset == signatureAt; });
        EXPECT_EQ(signatureRead, size == 208);
    }
}

TEST(CoverReader, StoredPngMustEndWithinTheEntry)
{
    const Bytes png = cover();
    for (int cut : {0, 1}) {
        SCOPED_TRACE(cut);
        Bytes content = entryContent(png);
        content.resize(content.size() - cut);
        Bytes got;
        const HRESULT hr = readCover(package(0, content), &got);
        if (cut == 0) {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(got, png);
        } else {
            EXPECT_EQ(hr, kBadFormat);
        }
    }
}

TEST(CoverReader, PngSizeBoundStoredAndDeflated)
{
    for (std::size_t size : {std::size_t{kMaxPngBytes}, std::size_t{kMaxPngBytes + 1}}) {
        const Bytes png = makeFilledPng(4, 4, Qt::red, size);
        ASSERT_EQ(png.size(), size);
        const Bytes content = entryContent(png, otherFiles());
        for (std::uint16_t method : {0, 8}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " method " << method);
            Bytes got;
            const HRESULT hr = readCover(buildZip({{kDraftId, content, method}}).bytes, &got);
            if (size == kMaxPngBytes) {
                ASSERT_EQ(hr, S_OK);
                EXPECT_TRUE(got == png);
            } else {
                EXPECT_EQ(hr, kBadFormat);
            }
        }
    }
}

TEST(CoverReader, DeflateInputIsReadIn64KiBPieces)
{
    // Stored deflate blocks make the compressed size exact: 5 bytes of block
    // header plus the content.
    for (std::size_t compressed : {std::size_t{65536}, std::size_t{65537}, std::size_t{2 * 65536 + 17}}) {
        SCOPED_TRACE(compressed);
        const std::size_t blocks = (compressed + 65539) / 65540;
        const std::size_t contentSize = compressed - 5 * blocks;
        const std::size_t pngSize = contentSize - 200;
        const Bytes png = makeFilledPng(4, 4, Qt::red, pngSize);
        ZipEntry entry{kDraftId, entryContent(png), 8, 0, {}};
        entry.compressed = rawDeflateStored(entry.content);
        ASSERT_EQ(entry.compressed.size(), compressed);
        const ZipLayout zip = buildZip({entry});
        RecordingStream stream(zip.bytes);
        Bytes got;
        ASSERT_EQ(readCover(zip.bytes, &got, &stream), S_OK);
        EXPECT_EQ(got, png);

        const std::uint64_t dataStart = zip.localHeaderOffsets[0] + 30 + kDraftId.size();
        std::vector<std::uint32_t> sizes;
        // The first read is the end-record search over the tail.
        for (std::size_t i = 1; i < stream.reads.size(); ++i)
            if (stream.reads[i].offset >= dataStart && stream.reads[i].offset < zip.centralOffset)
                sizes.push_back(stream.reads[i].size);
        std::vector<std::uint32_t> expected(compressed / 65536, 65536);
        if (compressed % 65536)
            expected.push_back(compressed % 65536);
        EXPECT_EQ(sizes, expected);
    }
}

TEST(CoverReader, StreamsThatHandOutFewBytesPerReadStillWork)
{
    const Bytes png = cover();
    for (std::uint16_t method : {0, 8}) {
        RecordingStream stream(package(method, entryContent(png, otherFiles())));
        stream.maxChunk = 7;
        Bytes got;
        ASSERT_EQ(thumbnail::readCoverPng(&stream, &got), S_OK);
        EXPECT_EQ(got, png);
    }
}

enum class Field { EndDisk, EndDirDisk, EndEntriesOnDisk, EndEntriesTotal, EndDirSize, EndDirOffset,
                   CentralSignature, CentralNameLength, CentralFlags, CentralMethod, CentralCompressed,
                   CentralLocalOffset, LocalSignature };

struct Corruption {
    const char* what;
    Field field;
    std::uint32_t value;
    std::uint16_t method;
    HRESULT expected;
};

void corrupt(ZipLayout& zip, Field field, std::uint32_t v)
{
    Bytes& b = zip.bytes;
    const std::size_t e = zip.endRecordOffset;
    const std::size_t c = zip.centralRecordOffsets[0];
    switch (field) {
    case Field::EndDisk: putLe16(b, e + 4, v); break;
    case Field::EndDirDisk: putLe16(b, e + 6, v); break;
    case Field::EndEntriesOnDisk: putLe16(b, e + 8, v); break;
    case Field::EndEntriesTotal: putLe16(b, e + 8, v); putLe16(b, e + 10, v); break;
    case Field::EndDirSize: putLe32(b, e + 12, v); break;
    case Field::EndDirOffset: putLe32(b, e + 16, v); break;
    case Field::CentralSignature: putLe32(b, c, v); break;
    case Field::CentralNameLength: putLe16(b, c + 28, v); break;
    case Field::CentralFlags: putLe16(b, c + 8, v); break;
    case Field::CentralMethod: putLe16(b, c + 10, v); break;
    case Field::CentralCompressed: putLe32(b, c + 20, v); break;
    case Field::CentralLocalOffset: putLe32(b, c + 42, v); break;
    case Field::LocalSignature: putLe32(b, zip.localHeaderOffsets[0], v); break;
    }
}

TEST(CoverReader, DamagedArchivesGiveTheirResultCodes)
{
    const Corruption cases[] = {
        {"disk number", Field::EndDisk, 1, 8, kNotSupported},
        {"directory disk", Field::EndDirDisk, 1, 8, kNotSupported},
        {"entry counts differ", Field::EndEntriesOnDisk, 2, 8, kNotSupported},
        {"64-bit entry count", Field::EndEntriesTotal, 0xFFFF, 8, kNotSupported},
        {"64-bit directory size", Field::EndDirSize, 0xFFFFFFFF, 8, kNotSupported},
        {"64-bit directory offset", Field::EndDirOffset, 0xFFFFFFFF, 8, kNotSupported},
        {"directory past the end", Field::EndDirOffset, 0x7FFFFFF0, 8, kBadFormat},
        {"no entries", Field::EndEntriesTotal, 0, 8, kNotFound},
        {"central signature", Field::CentralSignature, 0x12345678, 8, kBadFormat},
        {"name runs out of the directory", Field::CentralNameLength, 0xFFFF, 8, kBadFormat},
        {"encrypted", Field::CentralFlags, 0x01, 8, kNotSupported},
        {"strong encryption", Field::CentralFlags, 0x40, 0, kNotSupported},
        {"unknown method", Field::CentralMethod, 12, 8, kNotSupported},
        {"data past the end", Field::CentralCompressed, 0x00FFFFFF, 8, kBadFormat},
        {"stored sizes differ", Field::CentralCompressed, 250, 0, kBadFormat},
        {"local header past the end", Field::CentralLocalOffset, 0x00FFFFFF, 8, kEof},
        {"local signature", Field::LocalSignature, 0x04034b51, 8, kBadFormat},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        ZipLayout zip = buildZip({{kDraftId, entryContent(cover(), otherFiles()), c.method}});
        corrupt(zip, c.field, c.value);
        EXPECT_EQ(readCover(zip.bytes), c.expected);
    }
}

TEST(CoverReader, EntriesThatDoNotHoldAPngGiveBadFormat)
{
    const Bytes png = cover();
    Bytes wrongSignature = png;
    wrongSignature[1] = 'Q';
    Bytes noIend = png;
    noIend.resize(png.size() - 12);
    Bytes hugeChunk = png;
    hugeChunk[8] = hugeChunk[9] = hugeChunk[10] = hugeChunk[11] = 0xFF; // IHDR length 0xFFFFFFFF
    const Bytes others = otherFiles();
    const struct {
        const char* what;
        Bytes firstFile;
    } cases[] = {{"wrong signature", wrongSignature},
                 {"no end chunk", noIend},
                 {"chunk length that would wrap", hugeChunk},
                 {"first file is not a picture", Bytes(500, 7)}};
    for (const auto& c : cases) {
        for (std::uint16_t method : {0, 8}) {
            SCOPED_TRACE(testing::Message() << c.what << " method " << method);
            EXPECT_EQ(readCover(package(method, entryContent(c.firstFile))), kBadFormat);
        }
    }
}

TEST(CoverReader, BrokenDeflateData)
{
    const Bytes content = entryContent(cover(), otherFiles());
    ZipEntry garbage{kDraftId, content, 8, 0, Bytes(400, 0xFF)};
    EXPECT_EQ(readCover(buildZip({garbage}).bytes), kBadCompression);

    // The deflate data ends before the PNG does.
    ZipEntry cut{kDraftId, content, 8, 0, rawDeflate(content)};
    cut.compressed.resize(cut.compressed.size() / 2);
    const HRESULT hr = readCover(buildZip({cut}).bytes);
    EXPECT_TRUE(hr == kBadFormat || hr == kBadCompression) << std::hex << hr;

    // A complete deflate stream that holds only part of the PNG.
    Bytes half(content.begin(), content.begin() + 230);
    ZipEntry shortStream{kDraftId, content, 8, 0, rawDeflate(half)};
    EXPECT_EQ(readCover(buildZip({shortStream}).bytes), kBadFormat);
}

TEST(CoverReader, ReadErrorsArePassedOn)
{
    for (std::uint16_t method : {0, 8}) {
        const Bytes zip = package(method, entryContent(cover(), otherFiles()));
        RecordingStream probe(zip);
        ASSERT_EQ(readCover(zip, nullptr, &probe), S_OK);
        for (int i = 0; i < static_cast<int>(probe.reads.size()); ++i) {
            SCOPED_TRACE(testing::Message() << "method " << method << " read " << i);
            RecordingStream stream(zip);
            stream.failReadAt = i;
            stream.failWith = static_cast<HRESULT>(0x8003001Du); // a storage write fault
            EXPECT_EQ(readCover(zip, nullptr, &stream), stream.failWith);
        }
    }
}

// Every prefix and every single-byte change of a small package ends in a
// result, never a crash or an over-read (run under the sanitizers).
TEST(CoverReader, TruncatedAndMutatedPackagesNeverCrash)
{
    const HRESULT allowed[] = {S_OK, E_INVALIDARG, kBadFormat, kNotSupported, kTooLarge,
                               kEof, kNotFound, kBadCompression};
    auto known = [&](HRESULT hr) { return std::find(std::begin(allowed), std::end(allowed), hr) != std::end(allowed); };
    for (std::uint16_t method : {0, 8}) {
        const Bytes zip = package(method, entryContent(makeFilledPng(3, 2, Qt::red), Bytes(20, 1)));
        for (std::size_t n = 0; n < zip.size(); ++n) {
            const HRESULT hr = readCover(Bytes(zip.begin(), zip.begin() + n));
            EXPECT_NE(hr, S_OK) << "prefix " << n;
            EXPECT_TRUE(known(hr)) << "prefix " << n << std::hex << " " << hr;
        }
        for (std::size_t at = 0; at < zip.size(); ++at) {
            for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes mutated = zip;
                mutated[at] ^= flip;
                const HRESULT hr = readCover(mutated);
                EXPECT_TRUE(known(hr)) << "byte " << at << std::hex << " " << hr;
            }
        }
    }
}

TEST(PngScanner, ResumesAndRejectsChunksPastTheBound)
{
    const Bytes png = cover();
    thumbnail::PngScanner scanner;
    for (std::size_t n = 0; n < png.size(); ++n)
        ASSERT_EQ(scanner.scan(png.data(), n), thumbnail::PngScanner::State::NeedMore) << n;
    ASSERT_EQ(scanner.scan(png.data(), png.size()), thumbnail::PngScanner::State::Complete);
    EXPECT_EQ(scanner.pngLength(), png.size());

    // A chunk whose end lies beyond 64 MiB is refused as soon as its header is seen.
    Bytes head(png.begin(), png.begin() + 8);
    const std::uint32_t length = static_cast<std::uint32_t>(kMaxPngBytes - 8 - 12 + 1);
    for (int i = 3; i >= 0; --i)
        head.push_back((length >> (8 * i)) & 0xFF);
    head.insert(head.end(), {'o', 'r', 'V', 'p', 0, 0, 0, 0});
    thumbnail::PngScanner past;
    EXPECT_EQ(past.scan(head.data(), head.size()), thumbnail::PngScanner::State::Invalid);
    const std::uint32_t fits = length - 1;
    for (int i = 0; i < 4; ++i)
        head[8 + i] = (fits >> (8 * (3 - i))) & 0xFF;
    thumbnail::PngScanner edge;
    EXPECT_EQ(edge.scan(head.data(), head.size()), thumbnail::PngScanner::State::NeedMore);
}

} // namespace
} // namespace orv::thumbtest
