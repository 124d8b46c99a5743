#include "CMSFactory.h"

#include "ColorLog.h"
#include "LcmsCompat.h"
#include "TransformRGB.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Buffers are converted in slices, on several threads for large ones: the
// same per-pixel results as one call over the whole buffer, without a float
// copy of it, and a lookup-image build in a fraction of the time.
constexpr qsizetype kSlicePixels = 1 << 16;
constexpr int kMaxWorkers = 8;

struct TransformDeleter {
    void operator()(void* t) const
    {
        if (t)
            cmsDeleteTransform(t);
    }
};
using Transform = std::unique_ptr<void, TransformDeleter>;
struct TransformPair {
    Transform first;
    Transform second;
};

int workerCount(qsizetype pixels)
{
    const qsizetype slices = (pixels + kSlicePixels - 1) / kSlicePixels;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::max<qsizetype>(1, std::min<qsizetype>({slices, qsizetype(cores), qsizetype(kMaxWorkers)})));
}

// 8-bit RGBA pixels through first into a buffer of midBytes per pixel and
// through second back over a copy of the input, so the input's alpha stays.
// Each worker has a pair of its own, made here on the calling thread. When
// stop answers true between two slices the work ends with nothing.
QByteArray roundTrip(const std::function<TransformPair()>& make, int midBytes, const QByteArray& pixels,
                     const std::function<bool()>& stop = {})
{
    const qsizetype count = pixels.size() / 4;
    std::vector<TransformPair> pairs;
    const int workers = workerCount(count);
    for (int i = 0; i < workers; ++i) {
        TransformPair pair = make();
        if (!pair.first || !pair.second)
            return {};
        pairs.push_back(std::move(pair));
    }
    QByteArray out = pixels;
    char* target = out.data();
    const char* source = pixels.constData();
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stopped{false};
    const auto work = [&](const TransformPair& pair) {
        std::vector<uchar> between(size_t(kSlicePixels) * size_t(midBytes));
        for (;;) {
            if (stop && (stopped.load() || stop())) {
                stopped.store(true);
                return;
            }
            const qsizetype start = next.fetch_add(kSlicePixels);
            if (start >= count)
                return;
            const qsizetype n = std::min(kSlicePixels, count - start);
            std::memset(between.data(), 0, size_t(n) * size_t(midBytes));
            cmsDoTransform(pair.first.get(), source + start * 4, between.data(), cmsUInt32Number(n));
            cmsDoTransform(pair.second.get(), between.data(), target + start * 4, cmsUInt32Number(n));
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i) {
        try {
            threads.emplace_back(work, std::cref(pairs[size_t(i)]));
        } catch (const std::system_error&) {
            break; // fewer workers do the same work
        }
    }
    work(pairs[0]);
    for (std::thread& t : threads)
        t.join();
    if (stopped.load())
        return {};
    return out;
}

cmsHPROFILE handleOf(const std::shared_ptr<CMSProfile>& profile)
{
    const auto* lcms = dynamic_cast<const LittleCMSProfile*>(profile.get());
    return lcms ? lcms->handle() : nullptr;
}

} // namespace

std::shared_ptr<CMSProfile> CMSFactory::createProfile(const QString& name, bool cmyk)
{
    if (name.isEmpty())
        return nullptr;
    if (cmyk)
        return std::make_shared<ProfileCMYK>(name);
    return std::make_shared<ProfileRGB>(name);
}

std::shared_ptr<CMSProfile> CMSFactory::createProfileFromIcc(const QByteArray& icc)
{
    if (icc.isEmpty())
        return nullptr;
    cmsHPROFILE handle = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!handle) {
        qCWarning(lcOrvColor).noquote() << QStringLiteral("ICC profile refused: it does not parse bytes=%1")
                                               .arg(icc.size());
        return nullptr;
    }
    return std::make_shared<LittleCMSProfile>(handle);
}

std::shared_ptr<CMSTransform> CMSFactory::createTransform(const std::shared_ptr<CMSProfile>& source,
                                                          const std::shared_ptr<CMSProfile>& destination)
{
    if (dynamic_cast<const ProfileCMYK*>(destination.get()))
        return std::make_shared<TransformLut>(destination->lut(), destination->name());
    auto rgbDestination = std::dynamic_pointer_cast<ProfileRGB>(destination);
    auto rgbSource = std::dynamic_pointer_cast<ProfileRGB>(source);
    if (rgbDestination && rgbSource)
        return std::make_shared<TransformRGB>(std::move(rgbSource), std::move(rgbDestination));
    return nullptr;
}

std::shared_ptr<CMSTransform> CMSFactory::createTransform(const std::shared_ptr<CMSProfile>& source,
                                                          const std::shared_ptr<CMSProfile>& destination,
                                                          const std::shared_ptr<CMSProfile>&)
{
    if (dynamic_cast<const ProfileCMYK*>(destination.get()))
        return std::make_shared<TransformLut>(destination->lut(), destination->lutKey());
    return createTransform(source, destination);
}

QList<std::shared_ptr<CMSTransform>> CMSFactory::createSurfaceTransforms(const std::shared_ptr<CMSProfile>& a,
                                                                          const std::shared_ptr<CMSProfile>& b)
{
    if (dynamic_cast<const ProfileCMYK*>(a.get()))
        return {std::make_shared<TransformLut>(a->lut(), a->name())};
    cmsHPROFILE ha = handleOf(a);
    cmsHPROFILE hb = handleOf(b);
    if (!ha || !hb)
        return {};
    cmsHTRANSFORM f = lcms::createTappedTransform(ha, TYPE_RGBA_FLT, hb, TYPE_RGBA_FLT, INTENT_PERCEPTUAL, 0);
    cmsHTRANSFORM back = lcms::createTappedTransform(hb, TYPE_RGBA_FLT, ha, TYPE_RGBA_FLT, INTENT_PERCEPTUAL, 0);
    if (!f || !back) {
        lcms::deleteTappedTransform(f);
        lcms::deleteTappedTransform(back);
        return {};
    }
    return {std::make_shared<TransformRGB>(f, back)};
}

std::shared_ptr<CMSTransform> CMSFactory::createCmykTransform(const std::shared_ptr<CMSProfile>& rgb,
                                                              const std::shared_ptr<CMSProfile>& cmyk)
{
    cmsHPROFILE hRgb = handleOf(rgb);
    cmsHPROFILE hCmyk = handleOf(cmyk);
    if (!hRgb || !hCmyk)
        return nullptr;
    cmsHTRANSFORM to = cmsCreateTransform(hRgb, TYPE_RGBA_8, hCmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    cmsHTRANSFORM from = cmsCreateTransform(hCmyk, TYPE_CMYK_FLT, hRgb, TYPE_RGBA_FLT, INTENT_PERCEPTUAL, 0);
    if (!to || !from) {
        if (to)
            cmsDeleteTransform(to);
        if (from)
            cmsDeleteTransform(from);
        return nullptr;
    }
    return std::make_shared<TransformWrapperLCMS>(std::make_shared<LittleCMSTransform>(to),
                                                  std::make_shared<LittleCMSTransform>(from));
}

QByteArray CMSFactory::roundTripCmyk(cmsHPROFILE cmyk, cmsHPROFILE rgb, const QByteArray& pixels)
{
    if (!cmyk || !rgb)
        return {};
    return roundTrip(
        [&] {
            return TransformPair{
                Transform(cmsCreateTransform(rgb, TYPE_RGBA_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0)),
                Transform(cmsCreateTransform(cmyk, TYPE_CMYK_8, rgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0))};
        },
        4, pixels);
}

QByteArray CMSFactory::roundTripFloat(bool cmyk, cmsHPROFILE mid, cmsHPROFILE dst, cmsHPROFILE src,
                                      const QByteArray& pixels, const std::function<bool()>& stop)
{
    if (!mid || !dst || !src)
        return {};
    const cmsUInt32Number midFormat = cmyk ? TYPE_CMYK_FLT : TYPE_RGBA_FLT;
    return roundTrip(
        [&] {
            return TransformPair{
                Transform(cmsCreateTransform(src, TYPE_RGBA_8, mid, midFormat, INTENT_PERCEPTUAL, 0)),
                Transform(cmsCreateTransform(mid, midFormat, dst, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                             cmsFLAGS_CLUT_POST_LINEARIZATION))};
        },
        4 * int(sizeof(float)), pixels, stop);
}

std::shared_ptr<QImage> CMSFactory::loadLutImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = file.size();
    if (size <= 0)
        return nullptr;
    auto image = std::make_shared<QImage>(ColorLut::kSide, ColorLut::kSide, QImage::Format_RGBA8888);
    if (image->isNull() || image->sizeInBytes() != size)
        return nullptr;
    // Read straight into the image: the same bytes as a read-all and copy.
    if (file.read(reinterpret_cast<char*>(image->bits()), size) != size || !file.atEnd())
        return nullptr;
    return image;
}

std::shared_ptr<QImage> CMSFactory::lutImageFromBytes(int width, int height, const QByteArray& bytes)
{
    if (bytes.isEmpty() || width <= 0 || height <= 0)
        return nullptr;
    auto image = std::make_shared<QImage>(width, height, QImage::Format_RGBA8888);
    if (image->isNull() || image->sizeInBytes() != bytes.size())
        return nullptr;
    std::memcpy(image->bits(), bytes.constData(), size_t(bytes.size()));
    return image;
}
