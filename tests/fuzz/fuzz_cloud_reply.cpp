// The cloud draft service's replies through their parsers; the seeds are
// the recorded replies of tests/src/cloudDraft/common/fixtures.
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/model/ResultBase.h"
#include "fuzz_support.h"

#include <memory>

using orv::app::ModelConvert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString json = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::unique_ptr<orv::app::ResultBase> results[] = {
        std::unique_ptr<orv::app::ResultBase>(ModelConvert::jsonStringToResultCloudDraft(json)),
        std::unique_ptr<orv::app::ResultBase>(ModelConvert::jsonStringToSaveDraftContentResult(json)),
        std::unique_ptr<orv::app::ResultBase>(ModelConvert::jsonStringToResultCloudDraftFolder(json)),
        std::unique_ptr<orv::app::ResultBase>(ModelConvert::jsonStringToResultMoveDraftAndFolder(json)),
        std::unique_ptr<orv::app::ResultBase>(ModelConvert::jsonStringToResultDraftCloudFreeSize(json)),
    };
    return 0;
}
