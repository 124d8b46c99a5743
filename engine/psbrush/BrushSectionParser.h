#pragma once

// The brush presets of a version 6 to 10 brush file: scans the section
// list, walks the preset descriptor and the set hierarchy behind it, and
// builds the brushes with their option records and the brush sets.

#include "AbrRecords.h"

class BigEndianBinaryReader;

class BrushSectionParser {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int64_t kItemBudget = 1000000;

    // Throws AbrError on a structural fault; the reader is left where the
    // parse ended.
    explicit BrushSectionParser(BigEndianBinaryReader& reader);

    AbrSections sections;
    AbrBrushList brushes;
    std::vector<AbrBrushGroup> groups;
    int32_t declaredCount = -1;

private:
    struct DepthGuard;

    void scanSections();
    QString readKey();
    QString readCode();
    void boundsTest();
    int32_t readCount();
    double readUnitDouble(QString* unit = nullptr);
    QString readEnumValue();
    void skipValue(const QString& type);
    void parseObject();
    void parsePresetItems(int32_t n);
    void parseTip();
    void objectItem(const QString& key, const QString& type, const QString& objectClass);
    AbrControl* currentControl();

    AbrBrush& brush();
    template <typename T>
    static T& need(const std::unique_ptr<T>& p);

    BigEndianBinaryReader& m_reader;
    AbrBrush* m_current = nullptr;
    int m_currentGroup = -1;
    QString m_containerKey;
    QString m_class;
    QString m_controlName;
    int m_depth = 0;
    int64_t m_budget = kItemBudget;
    int64_t m_sectionEnd = 0;
};
