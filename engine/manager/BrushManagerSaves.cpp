// Debounced background saves of edited user brushes.
#include "BrushManager.h"

#include "BrushLog.h"
#include "BrushWraper.h"
#include "Database.h"

#include "BrushModel.pb.h"

#include <QDateTime>

#include <atomic>

namespace {

// Tokens grow strictly, so two saves in one millisecond still differ.
int64_t nextSaveToken()
{
    static std::atomic<int64_t> last{0};
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    int64_t prev = last.load();
    int64_t next = 0;
    do {
        next = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, next));
    return next;
}

} // namespace

void BrushManager::asyncSaveUserBrush2Database(BrushWraper* brush)
{
    if (!brush || brush->borrowed || !brush->brush)
        return;
    const QString id = QString::fromStdString(brush->brush->id());
    PendingSave save;
    save.token = nextSaveToken();
    save.pkgId = brush->getPackageId();
    save.name = QString::fromStdString(brush->brush->name());
    save.maskPath = getBrushMaskTexturePath(brush->brush);
    save.params = brush->toBrushBytes();
    save.diff = brush->toDiffBytes();
    const int64_t token = save.token;

    postIo(0, [this, id, save] {
        saveTokens.insert(id, save.token);
        m_pendingSaves.insert(id, save);
    });
    postIo(userBrushSaveDelayMs, [this, id, token] {
        // A newer save of the same brush is pending, or the exit flush
        // already wrote this one.
        if (!saveTokens.contains(id) || saveTokens.value(id) != token)
            return;
        saveTokens.remove(id);
        const PendingSave pending = m_pendingSaves.take(id);
        writePendingSave(id, pending);
    });
}

void BrushManager::flushPendingSaves()
{
    const QMap<QString, PendingSave> pending = std::exchange(m_pendingSaves, {});
    saveTokens.clear();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        writePendingSave(it.key(), it.value());
}

void BrushManager::writePendingSave(const QString& id, const PendingSave& save)
{
    if (Database::getInstance()->addOrUpdateUserBrushData(id, save.pkgId, save.params, save.diff))
        qCInfo(lcOrvBrush) << "笔刷参数 保存" << save.name << save.maskPath;
    else
        qCWarning(lcOrvBrush) << "【BrushManager】 saving user brush failed" << id;
}
