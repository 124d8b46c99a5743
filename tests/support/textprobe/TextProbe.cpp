// Loaded into the real program by the walks that read its screens, as a Qt
// generic plug-in (QT_QPA_GENERIC_PLUGINS=orvtextprobe:<folder>, with this
// plug-in's folder on QT_PLUGIN_PATH). When the walk leaves a file "ask-<n>"
// in the folder, the probe writes "texts-<n>.json": for every visible
// window its title and, for every visible item in it (popups included), the
// texts it shows and where it lies. It only reads; nothing of the program
// changes.
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>

namespace {

// The properties through which the program's items show text.
constexpr const char* kTextProperties[] = {"text", "placeholderText", "displayText", "title"};

// An item's name; a popup's item takes the popup's (its QObject parent).
QString nameOf(QQuickItem* item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    QObject* owner = item->parent();
    return owner && !qobject_cast<QQuickItem*>(owner) ? owner->objectName() : QString();
}

QJsonObject entry(QQuickItem* item, const QString& property, const QString& text)
{
    const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QJsonObject{{QStringLiteral("text"), text},
                       {QStringLiteral("property"), property},
                       {QStringLiteral("objectName"), nameOf(item)},
                       {QStringLiteral("type"), QString::fromLatin1(item->metaObject()->className())},
                       {QStringLiteral("x"), at.x()},
                       {QStringLiteral("y"), at.y()},
                       {QStringLiteral("width"), at.width()},
                       {QStringLiteral("height"), at.height()}};
}

// The texts of a visible item and its children; a named item that shows no
// text is listed too, so that a walk can find it.
void collect(QQuickItem* item, QJsonArray& out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return;
    bool listed = false;
    for (const char* name : kTextProperties) {
        const QVariant value = item->property(name);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            continue;
        out.append(entry(item, QString::fromLatin1(name), text));
        listed = true;
    }
    if (!listed && !nameOf(item).isEmpty())
        out.append(entry(item, QString(), QString()));
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

class TextProbe : public QObject {
public:
    explicit TextProbe(const QString& folder) : m_folder(folder)
    {
        // Asked from another process: a look now and then at the folder.
        connect(&m_timer, &QTimer::timeout, this, &TextProbe::answer);
        m_timer.start(100);
    }

private:
    void answer()
    {
        const QDir folder(m_folder);
        for (const QString& ask : folder.entryList({QStringLiteral("ask-*")}, QDir::Files)) {
            const QString n = ask.mid(4);
            QJsonArray windows;
            for (QWindow* w : QGuiApplication::topLevelWindows()) {
                auto* quick = qobject_cast<QQuickWindow*>(w);
                if (!quick || !quick->isVisible())
                    continue;
                QJsonArray items;
                QQuickItem* root = quick->contentItem();
                while (root && root->parentItem())
                    root = root->parentItem();
                collect(root, items);
                windows.append(QJsonObject{{QStringLiteral("title"), quick->title()},
                                           {QStringLiteral("x"), quick->x()},
                                           {QStringLiteral("y"), quick->y()},
                                           {QStringLiteral("items"), items}});
            }
            QSaveFile out(folder.filePath(QStringLiteral("texts-") + n + QStringLiteral(".json")));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QJsonDocument(windows).toJson(QJsonDocument::Indented));
                out.commit();
            }
            QFile::remove(folder.filePath(ask));
        }
    }

    QString m_folder;
    QTimer m_timer;
};

} // namespace

class TextProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "textprobe.json")

public:
    QObject* create(const QString& key, const QString& folder) override
    {
        if (key.compare(QLatin1String("orvtextprobe"), Qt::CaseInsensitive) != 0 || folder.isEmpty())
            return nullptr;
        return new TextProbe(folder);
    }
};

#include "TextProbe.moc"
