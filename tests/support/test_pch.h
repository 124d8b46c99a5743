// Headers nearly every test includes, parsed once for all test binaries:
// GoogleTest, the standard library, the Qt classes the tests drive and the
// record classes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "ActionFragment.pb.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
