#pragma once

// What the Photoshop brush file readers produce: brush sets with their
// brushes as the file describes them, before they become brush records.

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One dynamics control: the input that drives it and its range.
struct AbrControl {
    int32_t source = 0;
    int32_t fadeSteps = 0;
    float jitter = 0.0f;
    float minimum = 0.0f;
};

struct AbrTipDynamics {
    bool flipX = false;
    bool flipY = false;
    bool brushProjection = false;
    float minimumDiameter = 0.0f;
    float minimumRoundness = 0.0f;
    float tiltScale = 0.0f;
    std::unique_ptr<AbrControl> sizeControl;
    std::unique_ptr<AbrControl> angleControl;
    std::unique_ptr<AbrControl> roundnessControl;
};

struct AbrScatter {
    float count = 0.0f;
    bool bothAxes = false;
    std::unique_ptr<AbrControl> countControl;
    std::unique_ptr<AbrControl> scatterControl;
};

struct AbrDualBrush {
    bool flip = false;
    float diameter = 0.0f;
    float angle = 0.0f;
    float roundness = 0.0f;
    QString name;
    float spacing = 0.0f;
    bool spacingEnabled = false;
    bool flipX = false;
    bool flipY = false;
    QString tipId;
    QString blendMode;
    bool useScatter = false;
    std::unique_ptr<AbrScatter> scatter;
    float hardness = 0.0f;
};

struct AbrTexture {
    bool eachTip = false;
    bool interpretation = false;
    QString blendMode;
    float depth = 0.0f;
    float minimumDepth = 0.0f;
    std::unique_ptr<AbrControl> depthControl;
    QString patternName;
    QString patternId;
    float scale = 0.0f;
    bool invert = false;
    bool protectTexture = false;
    int32_t brightness = 0;
    int32_t contrast = 0;
};

struct AbrTransfer {
    std::unique_ptr<AbrControl> flowControl;
    std::unique_ptr<AbrControl> opacityControl;
    std::unique_ptr<AbrControl> wetnessControl;
    std::unique_ptr<AbrControl> mixControl;
};

struct AbrColorDynamics {
    std::unique_ptr<AbrControl> control;
    float hue = 0.0f;
    float saturation = 0.0f;
    float brightness = 0.0f;
    float purity = 0.0f;
    bool perTip = false;
};

struct AbrToolOptions {
    int32_t flow = 0;
    int32_t smoothing = 0;
    QString blendMode;
    int32_t opacity = 0;
    float pressure = 0.0f;
};

struct AbrPatternStamp {
    QString name;
    QString patternId;
    bool impressionist = false;
    bool aligned = false;
};

// One brush as the file gives it. Version 1 and 2 files fill the tip fields
// only; the option records come from the descriptors of later versions.
struct AbrBrush {
    bool computed = true;
    QString name;
    float diameter = 0.0f;
    float angle = 0.0f;
    float roundness = 0.0f;
    float hardness = 100.0f;
    float spacing = 0.0f;
    bool spacingEnabled = false;
    bool flipX = false;
    bool flipY = false;
    QString tipId;

    bool useTipDynamics = false;
    bool useScatter = false;
    bool useDualBrush = false;
    bool useTexture = false;
    bool useTransfer = false;
    bool useColorDynamics = false;
    bool wetEdges = false;
    bool noise = false;
    bool buildUp = false;
    bool useBrushSize = false;
    bool useBrushPose = false;
    bool smoothingF = false;
    bool smoothingS = false;
    float wetness = 0.0f;
    float dryness = 0.0f;
    float mix = 0.0f;

    std::unique_ptr<AbrTipDynamics> tipDynamics;
    std::unique_ptr<AbrScatter> scatter;
    std::unique_ptr<AbrDualBrush> dualBrush;
    std::unique_ptr<AbrTexture> texture;
    std::unique_ptr<AbrTransfer> transfer;
    std::unique_ptr<AbrColorDynamics> colorDynamics;
    std::unique_ptr<AbrToolOptions> toolOptions;
    std::unique_ptr<AbrPatternStamp> patternStamp;
};

using AbrBrushList = std::vector<std::unique_ptr<AbrBrush>>;

struct AbrBrushGroup {
    QString name;
    int32_t declaredCount = 0;
    AbrBrushList brushes;
};

struct AbrSections {
    int32_t samp = -1;
    int32_t patt = -1;
    int32_t desc = -1;
};

struct AbrLoadResult {
    std::vector<AbrBrushGroup> groups;
    // The number of brushes the file says it holds; -1 when it says nothing.
    int32_t declaredCount = -1;
    QStringList transparentIds;
    // Image name -> MD5 digest (lower-case hex) of the written file; empty
    // when the written file could not be read back.
    QMap<QString, QString> names;
    // Brushes of the file that could not be read, by name (or position when
    // they have none).
    QStringList failed;
};

// Image names come from the file and become file names: only letters and
// digits are kept, so a name can never leave the image folder. Identifiers
// the format writes (UUIDs with hyphens) come out as they always did.
QString abrImageName(const QString& id);
