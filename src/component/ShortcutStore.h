#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace orv::app {

class DrawPath;

// The drawing window's keyboard shortcuts as the painter set them: the keys
// of each action ("shortcut.json"), named sets of them ("shortcut_presets.json")
// and keys that select a brush ("brush_shortcut.json"), all in the
// configuration folder. One instance for the process, so a change made in
// any settings window is in force in every drawing window at once. Keys are
// in portable text form ("Ctrl+Z"). GUI thread only.
class ShortcutStore : public QObject {
    Q_OBJECT
    // The actions in the order the settings page lists them.
    Q_PROPERTY(QStringList actions READ actions CONSTANT)
    // Action id -> list of key texts.
    Q_PROPERTY(QVariantMap keys READ keys NOTIFY keysChanged)
    // Action id -> its keys as the screens name them, joined; empty when
    // it has none. The tips bind to it and follow every change.
    Q_PROPERTY(QVariantMap shownKeys READ shownKeys NOTIFY keysChanged)
    // [{ "name" }], in the order they were first saved.
    Q_PROPERTY(QVariantList presets READ presets NOTIFY presetsChanged)
    // [{ "key", "brush", "kind", "name" }].
    Q_PROPERTY(QVariantList brushKeys READ brushKeys NOTIFY brushKeysChanged)
    // The files that could not be read at the last load, set aside and
    // replaced by their defaults.
    Q_PROPERTY(QStringList damagedFiles READ damagedFiles NOTIFY damagedFilesChanged)
    // A key field is waiting for a key: the drawing window runs none.
    Q_PROPERTY(bool capturing READ capturing WRITE setCapturing NOTIFY capturingChanged)

public:
    static constexpr char kKeysFile[] = "shortcut.json";
    static constexpr char kPresetsFile[] = "shortcut_presets.json";
    static constexpr char kBrushFile[] = "brush_shortcut.json";
    static constexpr int kMaxPresets = 32;
    static constexpr int kMaxPresetName = 40;
    static constexpr int kMaxBrushKeys = 64;

    explicit ShortcutStore(QObject* parent = nullptr);
    ~ShortcutStore() override;

    // The process's store, read from the files when first asked for.
    static ShortcutStore* instance();

    QStringList actions() const;
    QVariantMap keys() const;
    QVariantMap shownKeys() const;
    QVariantList presets() const;
    QVariantList brushKeys() const;
    QStringList damagedFiles() const { return m_damaged; }
    bool capturing() const { return m_capturing; }
    void setCapturing(bool capturing);

    // The default keys of an action.
    static QStringList defaultKeys(const QString& action);

    // Reads the three files again; an unreadable one is copied aside as
    // "<file>.damaged.<ms>.bak" and its defaults are written in its place.
    Q_INVOKABLE void load();

    // The damaged files not told in a drawing window yet; each is given
    // once.
    Q_INVOKABLE QStringList takeUntoldDamagedFiles();

    // The key text of a press; empty for a lone modifier or a key that
    // cannot be a shortcut (space, Escape, Return).
    Q_INVOKABLE QString keyText(int key, int modifiers) const;
    // The key as this system names it, for the screens.
    Q_INVOKABLE QString shownKey(const QString& keyText) const;
    // The action or brush a press runs: empty / an empty map when none.
    Q_INVOKABLE QString actionOf(int key, int modifiers) const;
    Q_INVOKABLE QVariantMap brushOf(int key, int modifiers) const;

    // Each returns { "ok": bool } and, when refused, "reason": "notKey",
    // "clash" (with "action" or "brushName" of the holder), "name",
    // "full" or "notWritten".
    Q_INVOKABLE QVariantMap setActionKey(const QString& action, const QString& keyText);
    Q_INVOKABLE QVariantMap clearAction(const QString& action);
    Q_INVOKABLE QVariantMap resetActions();
    // Saving under a kept name replaces that set ("replaced": true).
    Q_INVOKABLE QVariantMap savePreset(const QString& name);
    Q_INVOKABLE QVariantMap usePreset(const QString& name);
    Q_INVOKABLE QVariantMap deletePreset(const QString& name);
    // A brush has at most one key; a new one replaces it.
    Q_INVOKABLE QVariantMap setBrushKey(const QString& brushId, int kind, const QString& name,
                                        const QString& keyText);
    Q_INVOKABLE QVariantMap clearBrushKey(const QString& brushId, int kind);
    Q_INVOKABLE QString brushKeyOf(const QString& brushId, int kind) const;

signals:
    void keysChanged();
    void presetsChanged();
    void brushKeysChanged();
    void damagedFilesChanged();
    void capturingChanged();

private:
    using KeyMap = QMap<QString, QStringList>;
    struct Preset {
        QString name;
        KeyMap keys;
    };
    struct BrushKey {
        QString key;
        QString brush;
        int kind = 0;
        QString name;
    };

    static KeyMap defaults();
    static bool validKeyText(const QString& text);
    // The action map of a JSON object, defaults for the actions it lacks;
    // false when an entry is of another form or one key is held twice.
    static bool keyMapOf(const QJsonValue& value, KeyMap* out);
    static QJsonObject keyMapJson(const KeyMap& keys);

    QString actionHolding(const KeyMap& keys, const QString& keyText) const;
    int brushHolding(const QString& keyText) const;
    QVariantMap clashWith(const QString& keyText, const QString& exceptAction, int exceptBrush) const;

    bool writeKeys(const KeyMap& keys);
    bool writePresets(const QList<Preset>& presets);
    bool writeBrushKeys(const QList<BrushKey>& brushKeys);
    // Sets an unreadable file aside and writes the default text instead.
    void setAside(const QString& file, const QString& defaultText);

    DrawPath* m_paths;
    KeyMap m_keys;
    QList<Preset> m_presets;
    QList<BrushKey> m_brushKeys;
    QStringList m_damaged;
    QStringList m_untold;
    bool m_capturing = false;
};

} // namespace orv::app
