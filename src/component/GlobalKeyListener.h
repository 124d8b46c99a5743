#pragma once

#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QString>

class QEvent;

namespace orv::app {

// The drawing window's keyboard shortcuts, taken from one application-wide
// event filter so they work whichever item has the focus. Key events of the
// window named "DrawWindow" become keyPressed/keyReleased; while a filter
// dialog is open, Escape, Return and Enter go to it instead. Losing the
// keyboard drops every key held. Each drawing window registers itself and
// unregisters as it goes: it listens while any of them is registered, since
// a window that left may go only after the next one has opened. GUI thread
// only.
class GlobalKeyListener : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool filterDialogActive READ filterDialogActive WRITE setFilterDialogActive)

public:
    explicit GlobalKeyListener(QObject* parent = nullptr);
    ~GlobalKeyListener() override;

    bool filterDialogActive() const { return m_filterDialogActive; }
    void setFilterDialogActive(bool active) { m_filterDialogActive = active; }

    // Whether another program holds the combination as a system-wide hot
    // key. shortcut is in portable text form; anything but one combination
    // of a key this check knows gives false.
    Q_INVOKABLE bool isGlobalShortcutOccupied(const QString& shortcut);

    // The object name of the window whose keys are turned into signals.
    static constexpr char kWindowName[] = "DrawWindow";

public slots:
    // owner: the window that listens; registering one twice counts once.
    void registerListener(QObject* owner = nullptr);
    void unregisterListener(QObject* owner = nullptr);

signals:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat);
    void inputStateReset(QString reason);
    void filterDialogKeyReleased(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetInputState(const QString& reason, QObject* receiver);
    bool filterDialogKey(QEvent* event, int key);
    void ordinaryKey(QObject* watched, QEvent* event, int key);

    bool m_resetPending = false;
    bool m_filterDialogActive = false;
    QSet<int> m_dialogKeys;
    QSet<int> m_overrideKeys;
    // The held keys among them that went into a text field.
    QSet<int> m_typedKeys;
    QSet<const QObject*> m_owners;
    bool m_installed = false;
};

// The platform's side of isGlobalShortcutOccupied: true when another client
// holds the one combination as a global grab. GlobalKeyListener_linux.cpp.
bool isKeyCombinationGrabbed(QKeyCombination combination);

} // namespace orv::app
