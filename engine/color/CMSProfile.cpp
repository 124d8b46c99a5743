#include "CMSProfile.h"

#include "ColorLog.h"

Q_LOGGING_CATEGORY(lcOrvColor, "orv.color")

namespace {

QString normalizedName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            out.append(c);
    }
    return out.toLower();
}

constexpr int kSrgbSpace = 0;
constexpr int kDisplayP3Space = 7;

} // namespace

std::shared_ptr<ColorManager::LocalColorSpace> findColorSpace(const QString& name)
{
    using ColorManager::LocalColorSpace;
    const QString wanted = normalizedName(name);
    for (int i = 0; i < LocalColorSpace::kNamedCount; ++i) {
        std::shared_ptr<LocalColorSpace> space = LocalColorSpace::get(i);
        if (normalizedName(space->name()) == wanted)
            return space;
    }
    if (name.contains(QLatin1String("sRGB_IEC61966-2-1")))
        return LocalColorSpace::get(kSrgbSpace);
    return LocalColorSpace::get(kDisplayP3Space);
}

ProfileRGB::ProfileRGB(const QString& name) : CMSProfile(name), m_colorSpace(findColorSpace(name)) {}

LittleCMSProfile::~LittleCMSProfile()
{
    if (m_handle)
        cmsCloseProfile(m_handle);
}

QString LittleCMSProfile::name() const
{
    if (!m_handle)
        return {};
    constexpr int kSize = 2000;
    char buffer[kSize] = {};
    cmsGetProfileInfoASCII(m_handle, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, buffer, kSize);
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, kSize)));
}
