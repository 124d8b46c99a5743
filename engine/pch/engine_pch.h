// Headers nearly every engine file includes, parsed once for the whole
// engine: the standard library, the Qt classes the engine is built on and
// the record classes.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QMatrix4x4>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include "ActionFragment.pb.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
