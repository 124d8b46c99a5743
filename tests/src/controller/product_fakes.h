#pragma once

// Engine stand-ins for the product and publish tests: a brush and a draft
// that answer from fields.

#include <IOrvBrush.h>
#include <OrvDraft.h>

#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>

namespace orv::test::product {

class FieldBrush : public IOrvBrush {
public:
    FieldBrush(const QString& id, const QString& name)
    {
        values[QStringLiteral("id")] = id;
        values[QStringLiteral("name")] = name;
    }
    bool getBool(const QString& k, bool* ok) override { return get(k, ok).toBool(); }
    bool setBool(const QString& k, bool v) override { return set(k, v); }
    int getInt(const QString& k, bool* ok) override { return get(k, ok).toInt(); }
    bool setInt(const QString& k, int v) override { return set(k, v); }
    float getFloat(const QString& k, bool* ok) override { return get(k, ok).toFloat(); }
    bool setFloat(const QString& k, float v) override { return set(k, v); }
    QString getString(const QString& k, bool* ok) override { return get(k, ok).toString(); }
    bool setString(const QString& k, const QString& v) override { return set(k, v); }
    void getThumbImage(int, unsigned, unsigned, std::function<void(QImage)>) override {}
    QString getPackageId() override { return QStringLiteral("pkg"); }
    bool isBuildIn() override { return false; }
    void resetParams() override {}
    bool saveAsDefaultParams() override { return true; }
    IOrvBrush* getAssistBrush() override { return nullptr; }
    IOrvBrush* setAssistBrush(IOrvBrush*) override { return nullptr; }
    IOrvBrush* getStrokeBrush() override { return nullptr; }
    IOrvBrush* setStrokeBrush(IOrvBrush*) override { return nullptr; }
    bool swapMainAndAssistBrush() override { return false; }

    std::map<QString, QVariant> values;

private:
    QVariant get(const QString& k, bool* ok)
    {
        const auto it = values.find(k);
        if (ok)
            *ok = it != values.end();
        return it == values.end() ? QVariant() : it->second;
    }
    bool set(const QString& k, const QVariant& v)
    {
        values[k] = v;
        return true;
    }
};

class FieldDraft : public OrvDraft {
public:
    FieldDraft(const QString& draftId, const QString& draftName, int64_t bytes, int64_t lines = 0)
        : id(draftId), name(draftName), size(bytes), lineCount(lines)
    {
    }
    virtual ~FieldDraft() = default;
    QString getId() override { return id; }
    int64_t getCreateTime() override { return 0; }
    int64_t getModifyTime() override { return 0; }
    int64_t getPaintTime() override { return 0; }
    int64_t getRecycleTime() override { return 0; }
    int64_t getLineCount() override { return lineCount; }
    int getPicCount() override { return 0; }
    QString getName() override { return name; }
    void setName(QString n) override { name = n; }
    int64_t getSize() override { return size; }
    int getPpi() override { return 300; }
    int getCanvasWidth() override { return 640; }
    int getCanvasHeight() override { return 480; }
    QString getCoverPath() override { return QString(); }
    int getCoverWidth() override { return 0; }
    int getCoverHeight() override { return 0; }
    ReferInfo getReferInfo() override { return ReferInfo(); }
    void setReferOpen(bool, bool) override {}
    QString getPath() override { return QString(); }
    bool isAutoSave() override { return false; }
    int getOwnerId() override { return 1024; }
    OrvFolder* getParentFolder() override { return nullptr; }
    bool isTouguangtaiOn() override { return false; }
    bool isWigglyDraw() override { return false; }
    bool isAnimPro() override { return false; }
    QString getColorSpace() override { return QStringLiteral("sRGB_IEC61966-2-1"); }

    QString id;
    QString name;
    int64_t size = 0;
    int64_t lineCount = 0;
};

} // namespace orv::test::product
