// The current colour space: names, selection, profiles and named transforms.
#include "ColorSpaceManager.h"

#include "AssertsManager.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "color/CMSFactory.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kRgbFolder = QStringLiteral("cms/rgb/");
const QString kCmykFolder = QStringLiteral("cms/cmyk/");

// The engine reaches the manager through its services; installed when the
// engine library is loaded, before any engine thread reads them.
const bool g_servicesInstalled = [] {
    EngineServices& services = engineServices();
    services.colorSpaceManager = [] { return static_cast<OrvColorSpaceManager*>(ColorSpaceManager::getInstance()); };
    services.updateSurfaceProfile = [](const QString& path, bool wideGamut) {
        return ColorSpaceManager::getInstance()->updateSurfaceProfile(path, wideGamut);
    };
    services.rebuildColorTransforms = [](int) { ColorSpaceManager::getInstance()->initCmykColorSpace(false, true); };
    return true;
}();

bool isSrgbNamedSpace(const std::shared_ptr<CMSProfile>& profile)
{
    const auto* rgb = dynamic_cast<const ProfileRGB*>(profile.get());
    return rgb && rgb->colorSpace() == ColorManager::LocalColorSpace::get(0);
}

} // namespace

ColorSpaceManager* ColorSpaceManager::getInstance()
{
    static ColorSpaceManager instance;
    return &instance;
}

ColorSpaceManager::ColorSpaceManager()
    : m_srgbProfilePath(kRgbFolder + QLatin1String(kSrgbName)),
      m_p3ProfilePath(kRgbFolder + QLatin1String(kDisplayP3Name))
{
    Q_UNUSED(g_servicesInstalled);
    const bool wide = glCapabilities().colorspace;
    m_wideGamutSurface = wide;
    m_wideGamutSurface2 = wide;
}

ColorSpaceManager::~ColorSpaceManager()
{
    m_ending.store(true);
    std::list<Preparation> running;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        running.swap(m_preparations);
    }
    for (Preparation& p : running) {
        if (p.thread.joinable())
            p.thread.join();
    }
}

// --- Names ---

QString ColorSpaceManager::normalizeColorSpaceName(const QString& name)
{
    if (name == QString::fromUtf8(kDisplayP3CompatName))
        return QString::fromLatin1(kDisplayP3Name);
    return name;
}

QStringList ColorSpaceManager::listIccNames(int colorModel)
{
    const QString folder = colorModel == 0 ? kRgbFolder : (colorModel == 1 ? kCmykFolder : QString());
    if (folder.isEmpty())
        return {};
    // Without a wide-gamut surface the RGB model offers sRGB only.
    if (colorModel == 0 && !m_wideGamutSurface.load())
        return {QString::fromLatin1(kSrgbName)};
    return AssertsManager::listFileNames(folder);
}

QStringList ColorSpaceManager::getIccNames(int colorModel)
{
    Lock lock(m_mutex);
    // Only the RGB and CMYK models have profiles.
    if (colorModel < 0 || colorModel > 3)
        return {};
    QStringList& cached = m_iccNameCache[colorModel];
    if (!cached.isEmpty())
        return cached;
    cached = listIccNames(colorModel);
    return cached;
}

QStringList ColorSpaceManager::currentModelIccNames()
{
    Lock lock(m_mutex);
    if (!m_iccFolder.isEmpty())
        return m_currentModelIccNames;
    m_iccFolder = m_colorModel == 0 ? kRgbFolder : kCmykFolder;
    m_currentModelIccNames = listIccNames(m_colorModel);
    return m_currentModelIccNames;
}

bool ColorSpaceManager::isCmykColorSpace(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QString& entry : getIccNames(1)) {
        if (entry.contains(name))
            return true;
    }
    return false;
}

void ColorSpaceManager::setColorModel(int model)
{
    Lock lock(m_mutex);
    if (model == m_colorModel)
        return;
    m_colorModel = model != 0 ? 1 : 0;
    m_iccFolder.clear();
    m_currentModelIccNames.clear();
    currentModelIccNames();
    releaseTransforms();
}

void ColorSpaceManager::selectColorSpace(const QString& name)
{
    Lock lock(m_mutex);
    if (name == m_currentColorSpace)
        return;
    m_currentColorSpace.clear();
    for (const QString& entry : getIccNames(m_colorModel)) {
        if (entry.contains(name)) {
            m_currentColorSpace = entry;
            break;
        }
    }
    releaseTransforms();
}

bool ColorSpaceManager::setColorSpace(const QString& name)
{
    Lock lock(m_mutex);
    const QString n = normalizeColorSpaceName(name);
    // Without a wide-gamut surface the RGB list holds sRGB only; Display P3
    // is set directly and shown as its compatible form.
    if (!m_wideGamutSurface.load() && n == QLatin1String(kDisplayP3Name)) {
        setColorModel(0);
        currentModelIccNames();
        m_currentColorSpace = n;
        releaseTransforms();
        return true;
    }
    if (n == m_currentColorSpace)
        return true;
    setColorModel(1);
    // An empty name is no CMYK name (every name contains it).
    if (!isCmykColorSpace(n) && m_colorModel != 0) {
        m_colorModel = 0;
        m_iccFolder.clear();
        m_currentModelIccNames.clear();
        currentModelIccNames();
        releaseTransforms();
    }
    selectColorSpace(n);
    return true;
}

void ColorSpaceManager::releaseTransforms()
{
    Lock lock(m_mutex);
    for (std::shared_ptr<CMSTransform>* t : {&m_srgbSideMarker, &m_p3SideMarker, &m_srgbCmykTransform,
                                             &m_p3CmykTransform}) {
        if (*t)
            (*t)->release();
        t->reset();
    }
    for (const auto& t : m_toSurfaceTransforms)
        t->release();
    for (const auto& t : m_fromSurfaceTransforms)
        t->release();
    m_toSurfaceTransforms.clear();
    m_fromSurfaceTransforms.clear();
    if (m_proofCmykTransform)
        m_proofCmykTransform->release();
    m_proofCmykTransform.reset();
    m_currentProfile.reset();
    m_currentIccProfile.reset();
}

// --- Simple queries ---

QString ColorSpaceManager::currentColorSpaceName()
{
    Lock lock(m_mutex);
    return m_currentColorSpace;
}

bool ColorSpaceManager::isCurrentCmyk()
{
    Lock lock(m_mutex);
    return isCmykColorSpace(m_currentColorSpace);
}

bool ColorSpaceManager::isCurrentDisplayP3()
{
    Lock lock(m_mutex);
    return m_currentColorSpace == QLatin1String(kDisplayP3Name);
}

bool ColorSpaceManager::isCurrentSrgb()
{
    Lock lock(m_mutex);
    ensureCurrentProfiles();
    return isSrgbNamedSpace(m_currentProfile);
}

bool ColorSpaceManager::needColorTransform()
{
    return m_supportColorSpace && !isCurrentSrgb();
}

QString ColorSpaceManager::getDefaultIccName()
{
    return QString::fromLatin1(m_wideGamutSurface.load() ? kDisplayP3Name : kSrgbName);
}

QString ColorSpaceManager::getColorSpaceDisplayName(const QString& fallback)
{
    Lock lock(m_mutex);
    if (m_currentColorSpace.isEmpty())
        return fallback;
    if (!m_wideGamutSurface.load() && isCurrentDisplayP3())
        return QString::fromUtf8(kDisplayP3CompatName);
    return m_currentColorSpace;
}

QString ColorSpaceManager::getColorSpaceShort(const QString& name)
{
    if (name.isEmpty())
        return m_wideGamutSurface.load() ? QStringLiteral("P3") : QStringLiteral("sRGB");
    if (isCmykColorSpace(name))
        return QStringLiteral("CMYK");
    if (name.contains(QLatin1String("P3")) || name.contains(QLatin1String("p3")))
        return QStringLiteral("P3");
    return QStringLiteral("sRGB");
}

quint64 ColorSpaceManager::getRevision()
{
    return m_revision.load();
}

// --- Profiles ---

bool ColorSpaceManager::profileSourceExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const bool diskFile = (QDir::isAbsolutePath(path) && !path.startsWith(QLatin1Char(':')))
        || path.indexOf(QLatin1Char(':')) == 1;
    if (diskFile)
        return QFileInfo(path).isFile();
    QString resource = path;
    AssertsManager::normalizePath(resource);
    const QString cleaned = QDir::cleanPath(resource);
    if (!cleaned.startsWith(QLatin1String(AssertsManager::kPrefix)))
        return false;
    return QFileInfo(cleaned).isFile();
}

std::shared_ptr<CMSProfile> ColorSpaceManager::loadIccProfile(const QString& path, bool fromResources)
{
    if (!profileSourceExists(path))
        return nullptr;
    const QByteArray bytes = fromResources ? AssertsManager::read(path) : FileHelper::readAll(path);
    return CMSFactory::createProfileFromIcc(bytes);
}

std::shared_ptr<CMSProfile> ColorSpaceManager::namedProfile(const QString& path)
{
    if (!profileSourceExists(path))
        return nullptr;
    return CMSFactory::createProfile(path, path.contains(QLatin1String("cmyk/")));
}

void ColorSpaceManager::ensureSrgbProfiles()
{
    Lock lock(m_mutex);
    if (m_srgbProfile)
        return;
    m_srgbProfile = namedProfile(m_srgbProfilePath);
    m_srgbIccProfile = loadIccProfile(m_srgbProfilePath, true);
}

void ColorSpaceManager::ensureP3Profiles()
{
    Lock lock(m_mutex);
    if (m_p3Profile)
        return;
    m_p3Profile = namedProfile(m_p3ProfilePath);
    m_p3IccProfile = loadIccProfile(m_p3ProfilePath, true);
}

void ColorSpaceManager::ensureProofRgbProfile()
{
    Lock lock(m_mutex);
    if (!m_proofRgbIccProfile)
        m_proofRgbIccProfile = loadIccProfile(m_p3ProfilePath, true);
}

void ColorSpaceManager::ensureCurrentProfiles()
{
    Lock lock(m_mutex);
    if (m_currentProfile && m_currentIccProfile)
        return;
    currentModelIccNames();
    const QString path = m_iccFolder + m_currentColorSpace;
    m_currentProfile = namedProfile(path);
    m_currentIccProfile = loadIccProfile(path, true);
    if (m_currentProfile && m_currentIccProfile)
        return;
    setColorModel(0);
    selectColorSpace(QString::fromLatin1(kSrgbName));
    m_currentProfile = namedProfile(m_srgbProfilePath);
    m_currentIccProfile = loadIccProfile(m_srgbProfilePath, true);
}

// --- Named transforms ---

void ColorSpaceManager::ensureSrgbToP3()
{
    Lock lock(m_mutex);
    ensureSrgbProfiles();
    ensureP3Profiles();
    if (!m_srgbToP3)
        m_srgbToP3 = CMSFactory::createTransform(m_srgbProfile, m_p3Profile, m_p3Profile);
}

void ColorSpaceManager::ensureP3ToSrgb()
{
    Lock lock(m_mutex);
    ensureSrgbProfiles();
    ensureP3Profiles();
    if (!m_p3ToSrgb)
        m_p3ToSrgb = CMSFactory::createTransform(m_p3Profile, m_srgbProfile, m_p3Profile);
}

void ColorSpaceManager::ensureSrgbSideTransforms()
{
    Lock lock(m_mutex);
    ensureSrgbProfiles();
    ensureP3Profiles();
    ensureCurrentProfiles();
    if (m_srgbSideMarker || !m_currentProfile)
        return;
    if (m_colorModel == 1) {
        m_srgbCmykTransform = CMSFactory::createCmykTransform(m_srgbIccProfile, m_currentIccProfile);
        const QString path = cacheFolder(1) + QLatin1Char('/') + m_currentColorSpace + QLatin1String(".srgb");
        m_currentProfile->setLut(gamutLutFor(m_currentIccProfile, m_srgbIccProfile, path), path);
    }
    m_srgbSideMarker = CMSFactory::createTransform(m_srgbProfile, m_currentProfile, m_p3Profile);
}

void ColorSpaceManager::ensureP3SideTransforms()
{
    Lock lock(m_mutex);
    ensureSrgbProfiles();
    ensureP3Profiles();
    ensureCurrentProfiles();
    if (m_p3SideMarker || !m_currentProfile)
        return;
    if (m_colorModel == 1) {
        m_p3CmykTransform = CMSFactory::createCmykTransform(m_p3IccProfile, m_currentIccProfile);
        const QString path = cacheFolder(1) + QLatin1Char('/') + m_currentColorSpace + QLatin1String(".p3");
        m_currentProfile->setLut(gamutLutFor(m_currentIccProfile, m_p3IccProfile, path), path);
    }
    m_p3SideMarker = CMSFactory::createTransform(m_p3Profile, m_currentProfile);
}

void ColorSpaceManager::ensureProofCmykTransform()
{
    Lock lock(m_mutex);
    ensureProofRgbProfile();
    ensureCurrentProfiles();
    if (!m_proofCmykTransform)
        m_proofCmykTransform = CMSFactory::createCmykTransform(m_proofRgbIccProfile, m_currentIccProfile);
}
