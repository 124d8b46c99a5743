#pragma once

#include "component/DraftModel.h"
#include "controller/BaseController.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>

class OrvDraft;

// Exports a selection of local drafts into one draft package file.
class DraftController : public BaseController {
    Q_OBJECT

public:
    using Exporter = std::function<bool(const QList<OrvDraft*>& drafts, const QString& path)>;

    explicit DraftController(QObject* parent = nullptr);
    // Waits for the running export.
    ~DraftController() override;

    Q_INVOKABLE void exportDraft(const QList<orv::app::DraftModel*>& draftList, const QString& path);

    // Tests replace the package writer (the draft manager's by default).
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }
    void waitForJob() { exportFuture.waitForFinished(); }

signals:
    void exportDraftCompleted(bool success);

private:
    QFuture<void> exportFuture;
    Exporter m_exporter;
};
