#include "component/GlobalKeyListener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QTimer>

namespace orv::app {
namespace {

QString nameOrNull(const QObject* object)
{
    return object ? object->objectName() : QStringLiteral("<null>");
}

QString classOrNull(const QObject* object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("<null>");
}

QString focusObjectName()
{
    return nameOrNull(QGuiApplication::focusObject());
}

// Keys that went into a text field are the person's words (a layer name, a
// password): the trace counts them but never names them.
QString keySetText(const QSet<int>& keys, const QSet<int>& typed)
{
    QStringList parts;
    int hidden = 0;
    for (int key : keys) {
        if (typed.contains(key))
            ++hidden;
        else
            parts << QString::number(key);
    }
    parts.sort();
    if (hidden > 0)
        parts << QStringLiteral("%1 typed").arg(hidden);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Whether the item with the keyboard takes text: it answers the input
// method, as text fields (password fields among them) do.
bool focusTakesText()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(focus, &query);
    const auto hints = Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
    return query.value(Qt::ImEnabled).toBool() || hints.testAnyFlags(Qt::ImhHiddenText | Qt::ImhSensitiveData);
}

QString modifierNames(Qt::KeyboardModifiers modifiers)
{
    return QString::fromLatin1(QMetaEnum::fromType<Qt::KeyboardModifiers>().valueToKeys(int(modifiers)));
}

bool isDialogKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

GlobalKeyListener::GlobalKeyListener(QObject* parent) : QObject(parent) {}

GlobalKeyListener::~GlobalKeyListener()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void GlobalKeyListener::registerListener(QObject* owner)
{
    m_owners.insert(owner);
    m_resetPending = false;
    m_dialogKeys.clear();
    m_overrideKeys.clear();
    m_typedKeys.clear();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Installed once: a second filter would report every key twice.
        app->removeEventFilter(this);
        app->installEventFilter(this);
        m_installed = true;
    }
    qDebug() << "Global key listener registered.";
}

void GlobalKeyListener::unregisterListener(QObject* owner)
{
    m_owners.remove(owner);
    // The window that opened since keeps its keys, and those it holds.
    if (!m_owners.isEmpty())
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_installed = false;
    resetInputState(QStringLiteral("unregister"), nullptr);
    qDebug() << "Global key listener unregistered.";
}

void GlobalKeyListener::resetInputState(const QString& reason, QObject* receiver)
{
    // Several ways of losing the keyboard in one turn count once.
    if (m_resetPending)
        return;
    m_resetPending = true;
    QTimer::singleShot(0, this, [this] { m_resetPending = false; });
    qDebug().noquote() << "[ShortcutInput] reset"
                       << "reason=" + reason << "receiver=" + nameOrNull(receiver)
                       << "receiverClass=" + classOrNull(receiver) << "focusObject=" + focusObjectName()
                       << "overrideKeysBefore=" + keySetText(m_overrideKeys, m_typedKeys);
    m_overrideKeys.clear();
    m_typedKeys.clear();
    m_dialogKeys.clear();
    emit inputStateReset(reason);
}

bool GlobalKeyListener::eventFilter(QObject* watched, QEvent* event)
{
    if (!event)
        return false;
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        resetInputState(QStringLiteral("windowDeactivate"), watched);
        return QObject::eventFilter(watched, event);
    case QEvent::ApplicationDeactivate:
        resetInputState(QStringLiteral("applicationDeactivate"), watched);
        return QObject::eventFilter(watched, event);
    case QEvent::UngrabKeyboard:
        resetInputState(QStringLiteral("ungrabKeyboard"), watched);
        return QObject::eventFilter(watched, event);
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (!watched || watched->objectName() != QLatin1String(kWindowName))
        return QObject::eventFilter(watched, event);

    const int key = static_cast<QKeyEvent*>(event)->key();
    if (isDialogKey(key) && (m_filterDialogActive || m_dialogKeys.contains(key)))
        return filterDialogKey(event, key);
    ordinaryKey(watched, event, key);
    return QObject::eventFilter(watched, event);
}

// The open filter dialog owns the key: nothing else sees it.
bool GlobalKeyListener::filterDialogKey(QEvent* event, int key)
{
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    m_overrideKeys.remove(key);
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        m_dialogKeys.insert(key);
    } else if (event->type() == QEvent::KeyRelease && !keyEvent->isAutoRepeat()) {
        const bool held = m_dialogKeys.remove(key);
        if (held && m_filterDialogActive)
            emit filterDialogKeyReleased(key);
    }
    return true;
}

void GlobalKeyListener::ordinaryKey(QObject* watched, QEvent* event, int key)
{
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const bool typed = focusTakesText();
    bool emitPressed = false;
    bool emitReleased = false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        m_overrideKeys.insert(key);
        emitPressed = true;
        break;
    case QEvent::KeyPress:
        // A press the override already reported is not reported again.
        emitPressed = !m_overrideKeys.remove(key);
        break;
    default:
        m_overrideKeys.remove(key);
        emitReleased = true;
        break;
    }
    if (typed && m_overrideKeys.contains(key))
        m_typedKeys.insert(key);
    else if (!m_overrideKeys.contains(key))
        m_typedKeys.remove(key);
    const QString hidden = QStringLiteral("typed");
    qDebug().noquote() << "[ShortcutInput]"
                       << "type=" + QString::number(int(event->type()))
                       << "key=" + (typed ? hidden : QString::number(key))
                       << "modifiers=" + modifierNames(keyEvent->modifiers())
                       << "nativeScanCode=" + (typed ? hidden : QString::number(keyEvent->nativeScanCode()))
                       << "autoRepeat=" + QString::fromLatin1(keyEvent->isAutoRepeat() ? "true" : "false")
                       << "receiver=" + nameOrNull(watched) << "receiverClass=" + classOrNull(watched)
                       << "focusObject=" + focusObjectName()
                       << "emitPressed=" + QString::fromLatin1(emitPressed ? "true" : "false")
                       << "emitReleased=" + QString::fromLatin1(emitReleased ? "true" : "false")
                       << "overrideKeys=" + keySetText(m_overrideKeys, m_typedKeys);
    if (emitPressed)
        emit keyPressed(key, keyEvent->modifiers(), keyEvent->isAutoRepeat());
    if (emitReleased)
        emit keyReleased(key, keyEvent->modifiers(), keyEvent->isAutoRepeat());
}

bool GlobalKeyListener::isGlobalShortcutOccupied(const QString& shortcut)
{
    const QKeySequence sequence = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return false;
    return isKeyCombinationGrabbed(sequence[0]);
}

} // namespace orv::app
