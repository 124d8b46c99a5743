// CMYK lookup images: built from the identity image through Little CMS,
// kept as raw files in the work root's "cms/cmyk" folder and proven by an
// MD5 record in the engine database before they are trusted again.
#include "ColorSpaceManager.h"

#include "EnginePaths.h"
#include "EngineServices.h"
#include "color/CMSFactory.h"
#include "color/ColorLog.h"
#include "common/FileHelper.h"
#include "common/thread_facts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMaxNamePartBytes = 80;
constexpr int kShortenedChars = 64;

KeyValueStore* proofStore()
{
    const auto& provider = engineServices().keyValueStore;
    KeyValueStore* store = provider ? provider() : nullptr;
    if (!store) {
        static std::once_flag logged;
        std::call_once(logged, [] {
            qCWarning(lcOrvColor).noquote()
                << QStringLiteral("[ColorSurface] no engine key-value store; lookup cache files cannot be proven "
                                  "and are rebuilt");
        });
    }
    return store;
}

cmsHPROFILE handleOf(const std::shared_ptr<CMSProfile>& profile)
{
    const auto* lcms = dynamic_cast<const LittleCMSProfile*>(profile.get());
    return lcms ? lcms->handle() : nullptr;
}

QString md5Key(const QString& path)
{
    return path + QLatin1String("_md5");
}

} // namespace

QString ColorSpaceManager::cacheFolder(int colorModel)
{
    const QString folder = orv::paths::getWorkRootPath()
        + (colorModel == 1 ? QLatin1String("/cms/cmyk") : QLatin1String("/cms/rgb"));
    FileHelper::ensureFolder(folder);
    return folder;
}

bool ColorSpaceManager::isCacheFileValid(const QString& path)
{
    KeyValueStore* store = proofStore();
    if (!store)
        return false;
    const QString recorded = store->getKeyValue(md5Key(path));
    // A missing record or an unreadable file proves nothing.
    return !recorded.isEmpty() && recorded == FileHelper::fileMd5(path);
}

QString ColorSpaceManager::fileNamePart(const QString& description)
{
    QString part;
    part.reserve(description.size());
    for (const QChar c : description) {
        const bool reserved = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<')
            || c == QLatin1Char('>') || c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Control;
        part.append(reserved ? QLatin1Char('_') : c);
    }
    if (part.toUtf8().size() <= kMaxNamePartBytes)
        return part;
    // Long descriptions keep their start and a digest of the whole text, so
    // different profiles still get different files.
    const QByteArray digest = QCryptographicHash::hash(description.toUtf8(), QCryptographicHash::Sha1).toHex();
    QString shortened = part.left(kShortenedChars);
    while (shortened.toUtf8().size() > kMaxNamePartBytes - 9)
        shortened.chop(1);
    return shortened + QLatin1Char('~') + QString::fromLatin1(digest.left(8));
}

std::shared_ptr<QImage> ColorSpaceManager::writeLut(const QByteArray& bytes, int side, const QString& path)
{
    const int64_t written = FileHelper::writeBytes(path, bytes.constData(), bytes.size());
    if (written != bytes.size()) {
        qCWarning(lcOrvColor).noquote()
            << QStringLiteral("[ColorSurface] lookup cache file not written path=%1 bytes=%2 written=%3")
                   .arg(path, QString::number(bytes.size()), QString::number(written));
        QFile::remove(path);
        return nullptr;
    }
    if (KeyValueStore* store = proofStore())
        store->setKeyValue(md5Key(path), FileHelper::fileMd5(path));
    return CMSFactory::lutImageFromBytes(side, side, bytes);
}

std::shared_ptr<QImage> ColorSpaceManager::buildGamutLut(const std::shared_ptr<CMSProfile>& cmykIcc,
                                                         const std::shared_ptr<CMSProfile>& rgbIcc, int power,
                                                         const QString& path)
{
    QByteArray bytes = ColorLut::identityBytes(power);
    if (bytes.isEmpty())
        return nullptr;
    bytes = CMSFactory::roundTripCmyk(handleOf(cmykIcc), handleOf(rgbIcc), bytes);
    if (bytes.isEmpty())
        return nullptr;
    return writeLut(bytes, ColorLut::sideForPower(power), path);
}

std::shared_ptr<QImage> ColorSpaceManager::buildSurfaceLut(const std::shared_ptr<CMSProfile>& cmykIcc,
                                                           const std::shared_ptr<CMSProfile>& surfaceIcc,
                                                           const std::shared_ptr<CMSProfile>& proofRgbIcc, int power,
                                                           const QString& path, const std::function<bool()>& stop)
{
    QByteArray bytes = ColorLut::identityBytes(power);
    if (bytes.isEmpty())
        return nullptr;
    bytes = CMSFactory::roundTripFloat(true, handleOf(cmykIcc), handleOf(surfaceIcc), handleOf(proofRgbIcc), bytes,
                                       stop);
    if (bytes.isEmpty())
        return nullptr;
    return writeLut(bytes, ColorLut::sideForPower(power), path);
}

std::shared_ptr<QImage> ColorSpaceManager::loadOrBuildLut(const QString& path,
                                                          const std::function<std::shared_ptr<QImage>()>& build)
{
    std::shared_ptr<QImage> image;
    try {
        const bool exists = FileHelper::isFileExists(path);
        if (exists && isCacheFileValid(path)) {
            image = CMSFactory::loadLutImage(path);
            if (!image) {
                qCWarning(lcOrvColor).noquote()
                    << QStringLiteral("[ColorSurface] lookup cache file has the wrong size; deleted path=%1")
                           .arg(path);
            }
        } else {
            if (exists) {
                qCWarning(lcOrvColor).noquote()
                    << QStringLiteral("[ColorSurface] lookup cache file failed its checksum; rebuilding path=%1")
                           .arg(path);
            }
            image = build();
        }
    } catch (...) {
        image.reset();
    }
    if (!image)
        QFile::remove(path);
    return image;
}

std::shared_ptr<QImage> ColorSpaceManager::gamutLutFor(const std::shared_ptr<CMSProfile>& cmykIcc,
                                                       const std::shared_ptr<CMSProfile>& rgbIcc, const QString& path)
{
    Lock lock(m_mutex);
    return loadOrBuildLut(path, [&] { return buildGamutLut(cmykIcc, rgbIcc, ColorLut::kPower, path); });
}

std::shared_ptr<QImage> ColorSpaceManager::surfaceLutFor(const std::shared_ptr<CMSProfile>& cmykIcc,
                                                         const QString& basePath, bool spare)
{
    std::shared_ptr<CMSProfile> proofRgbIcc;
    std::shared_ptr<CMSProfile> surfaceIcc;
    QString path;
    {
        Lock lock(m_mutex);
        if (!cmykIcc || !m_proofRgbIccProfile || !m_surfaceIccProfile)
            return nullptr;
        proofRgbIcc = m_proofRgbIccProfile;
        surfaceIcc = m_surfaceIccProfile;
    }
    const QString proofName = proofRgbIcc->name();
    const QString surfaceName = surfaceIcc->name();
    if (cmykIcc->name() == proofName && proofName == surfaceName)
        return nullptr;
    // The descriptions come from the monitor's profile: they may only name a
    // file beside the base path.
    path = basePath + QLatin1Char('.') + fileNamePart(proofName) + QLatin1Char('_') + fileNamePart(surfaceName);
    const QFileInfo base(basePath);
    const QFileInfo file(path);
    if (file.absolutePath() != base.absolutePath() || !orv::paths::isPlainFileName(file.fileName())) {
        qCWarning(lcOrvColor).noquote()
            << QStringLiteral("[ColorSurface] lookup cache name refused: it leaves its folder path=%1").arg(path);
        return nullptr;
    }
    // A first build takes seconds; the manager's lock stays free meanwhile,
    // so frames and swatches that read the manager do not wait for it. A
    // caller that needs the image says so before it waits: a spare build
    // in the way stops, and this caller builds at its own priority.
    if (!spare)
        m_surfaceLutWanted.fetch_add(1);
    std::lock_guard<std::mutex> building(m_surfaceLutBuildMutex);
    if (!spare)
        m_surfaceLutWanted.fetch_sub(1);
    std::atomic<bool> gaveWay{false};
    std::function<bool()> stop;
    if (spare) {
        stop = [this, &gaveWay] {
            if (m_surfaceLutWanted.load() > 0 || m_ending.load())
                gaveWay.store(true);
            return gaveWay.load();
        };
    }
    std::shared_ptr<QImage> image = loadOrBuildLut(path, [&] {
        return buildSurfaceLut(cmykIcc, surfaceIcc, proofRgbIcc, ColorLut::kPower, path, stop);
    });
    if (gaveWay.load())
        qCInfo(lcOrvColor).noquote() << QStringLiteral("[ColorSurface] spare surface image build gave way path=%1")
                                            .arg(path);
    return image;
}

void ColorSpaceManager::reapFinishedThreads()
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    for (auto it = m_preparations.begin(); it != m_preparations.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_preparations.erase(it);
        } else {
            ++it;
        }
    }
}

void ColorSpaceManager::prepareCmykSurface(const QString& name, bool spare)
{
    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<CMSProfile> cmykIcc = loadIccProfile(QStringLiteral("cms/cmyk/") + name, true);
    const QString base = cacheFolder(1) + QLatin1Char('/') + name;
    surfaceLutFor(cmykIcc, base, spare);
    qCInfo(lcOrvColor).noquote() << QStringLiteral("initCmykColorSpace elapsed=%1").arg(timer.elapsed());
}

void ColorSpaceManager::initCmykColorSpace(bool wait, bool spare)
{
    const QString name = QString::fromLatin1(kCmykName);
    {
        Lock lock(m_mutex);
        if (!isSupportCmykColorModel())
            return;
        const QString marker = cacheFolder(1) + QLatin1Char('/') + name
            + (isSupportWideGamut() ? QLatin1String(".p3") : QLatin1String(".srgb"));
        if (FileHelper::isFileExists(marker) && isCacheFileValid(marker))
            return;
        ensureProofRgbProfile();
        ensureSurfaceProfile();
    }
    // The thread takes the lock itself; the caller must not hold it while
    // it waits.
    if (wait) {
        std::thread([this, name] { prepareCmykSurface(name, false); }).join();
        return;
    }
    reapFinishedThreads();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, name, done, spare] {
        // The build's workers are started from here and inherit it.
        if (spare)
            orv::platform::lowerThreadPriority();
        prepareCmykSurface(name, spare);
        done->store(true);
    });
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    m_preparations.push_back({std::move(thread), done});
}
