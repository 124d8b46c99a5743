#include "component/ShortcutStore.h"

#include "component/DrawPath.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyCombination>
#include <QKeySequence>
#include <QSet>

#include <utility>

namespace orv::app {
namespace {

struct ActionDefault {
    const char* id;
    QStringList keys;
};

// The drawing window's actions with their keys before the painter changes
// any, in the settings page's order.
const QList<ActionDefault>& catalogue()
{
    static const QList<ActionDefault> list{
        {"undo", {QStringLiteral("Ctrl+Z")}},
        {"redo", {QStringLiteral("Ctrl+Y"), QStringLiteral("Ctrl+Shift+Z")}},
        {"save", {QStringLiteral("Ctrl+S")}},
        {"paste", {QStringLiteral("Ctrl+V")}},
        {"togglePanels", {QStringLiteral("Tab")}},
        {"resetView", {QStringLiteral("0")}},
        {"brush", {QStringLiteral("B")}},
        {"eraser", {QStringLiteral("E")}},
        {"smudge", {}},
        {"liquefy", {}},
        {"selection", {QStringLiteral("M")}},
        {"transform", {QStringLiteral("T")}},
        {"fill", {QStringLiteral("G")}},
        {"gradient", {}},
        {"shapes", {QStringLiteral("U")}},
        {"guides", {}},
        {"picker", {QStringLiteral("I")}},
        {"hand", {QStringLiteral("H")}},
        {"rotate", {QStringLiteral("R")}},
        {"zoom", {QStringLiteral("Z")}},
        {"lasso", {}},
        {"text", {}},
    };
    return list;
}

constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R
           || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R || key == Qt::Key_CapsLock
           || key == Qt::Key_NumLock || key == Qt::Key_unknown || key == 0;
}

// Space lends the hand while held; Escape and Return belong to the open
// filter and to the key fields themselves.
bool isReservedKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString combinationText(int key, Qt::KeyboardModifiers modifiers)
{
    if (isModifierKey(key) || isReservedKey(key))
        return {};
    // Shift with Tab comes as Backtab: the same key held with Shift.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    return QKeySequence(QKeyCombination(modifiers & kShortcutModifiers, Qt::Key(key)))
        .toString(QKeySequence::PortableText);
}

QString textOfDocument(const QJsonObject& doc)
{
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
}

QJsonObject versioned() { return QJsonObject{{QStringLiteral("version"), 1}}; }

// The object of a file's text when it is one of version 1; empty otherwise.
bool documentOf(const QString& text, QJsonObject* out)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonValue version = doc.object().value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != 1)
        return false;
    *out = doc.object();
    return true;
}

QVariantMap refused(const QString& reason)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("reason"), reason}};
}

QVariantMap done() { return {{QStringLiteral("ok"), true}}; }

} // namespace

ShortcutStore::ShortcutStore(QObject* parent) : QObject(parent), m_paths(new DrawPath(this)), m_keys(defaults()) {}

ShortcutStore::~ShortcutStore() = default;

ShortcutStore* ShortcutStore::instance()
{
    static ShortcutStore* const store = [] {
        auto* made = new ShortcutStore;
        made->load();
        return made;
    }();
    return store;
}

QStringList ShortcutStore::actions() const
{
    QStringList ids;
    for (const ActionDefault& entry : catalogue())
        ids << QString::fromLatin1(entry.id);
    return ids;
}

ShortcutStore::KeyMap ShortcutStore::defaults()
{
    KeyMap keys;
    for (const ActionDefault& entry : catalogue())
        keys.insert(QString::fromLatin1(entry.id), entry.keys);
    return keys;
}

QStringList ShortcutStore::defaultKeys(const QString& action) { return defaults().value(action); }

QVariantMap ShortcutStore::keys() const
{
    QVariantMap out;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QVariantMap ShortcutStore::shownKeys() const
{
    QVariantMap out;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        QStringList shown;
        for (const QString& key : it.value())
            shown << shownKey(key);
        out.insert(it.key(), shown.join(QStringLiteral(", ")));
    }
    return out;
}

QVariantList ShortcutStore::presets() const
{
    QVariantList out;
    for (const Preset& preset : m_presets)
        out << QVariantMap{{QStringLiteral("name"), preset.name}};
    return out;
}

QVariantList ShortcutStore::brushKeys() const
{
    QVariantList out;
    for (const BrushKey& entry : m_brushKeys)
        out << QVariantMap{{QStringLiteral("key"), entry.key},
                           {QStringLiteral("brush"), entry.brush},
                           {QStringLiteral("kind"), entry.kind},
                           {QStringLiteral("name"), entry.name}};
    return out;
}

void ShortcutStore::setCapturing(bool capturing)
{
    if (m_capturing == capturing)
        return;
    m_capturing = capturing;
    emit capturingChanged();
}

bool ShortcutStore::validKeyText(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return false;
    const QKeyCombination combination = sequence[0];
    return combinationText(combination.key(), combination.keyboardModifiers()) == text;
}

bool ShortcutStore::keyMapOf(const QJsonValue& value, KeyMap* out)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    KeyMap keys = defaults();
    QSet<QString> held;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isArray())
            return false;
        QStringList list;
        for (const QJsonValue& key : it.value().toArray()) {
            if (!key.isString() || !validKeyText(key.toString()) || held.contains(key.toString()))
                return false;
            held.insert(key.toString());
            list << key.toString();
        }
        // An action this program does not have (a later one's) is left out.
        if (keys.contains(it.key()))
            keys.insert(it.key(), list);
    }
    // An action left to its defaults must not take a key another holds.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (object.contains(it.key()))
            continue;
        QStringList free;
        for (const QString& key : std::as_const(it.value()))
            if (!held.contains(key))
                free << key;
        it.value() = free;
    }
    *out = keys;
    return true;
}

QJsonObject ShortcutStore::keyMapJson(const KeyMap& keys)
{
    QJsonObject object;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return object;
}

void ShortcutStore::setAside(const QString& file, const QString& defaultText)
{
    const QString kept = m_paths->backup(file, QStringLiteral("damaged"));
    qWarning().noquote() << "[Shortcuts] unreadable file set aside:" << file << "backup=" + kept;
    m_paths->write(file, defaultText);
    m_damaged << file;
    m_untold << file;
}

void ShortcutStore::load()
{
    m_damaged.clear();
    m_untold.clear();

    KeyMap keys = defaults();
    const QString keysText = m_paths->read(QString::fromLatin1(kKeysFile));
    if (!keysText.isEmpty()) {
        QJsonObject doc;
        if (!documentOf(keysText, &doc) || !keyMapOf(doc.value(QStringLiteral("keys")), &keys)) {
            keys = defaults();
            QJsonObject fresh = versioned();
            fresh.insert(QStringLiteral("keys"), keyMapJson(keys));
            setAside(QString::fromLatin1(kKeysFile), textOfDocument(fresh));
        }
    }
    m_keys = keys;

    QList<Preset> presets;
    const QString presetsText = m_paths->read(QString::fromLatin1(kPresetsFile));
    if (!presetsText.isEmpty()) {
        QJsonObject doc;
        bool readable = documentOf(presetsText, &doc) && doc.value(QStringLiteral("presets")).isArray();
        const QJsonArray list = doc.value(QStringLiteral("presets")).toArray();
        readable = readable && list.size() <= kMaxPresets;
        QSet<QString> names;
        for (int i = 0; readable && i < list.size(); ++i) {
            const QJsonObject entry = list.at(i).toObject();
            Preset preset;
            preset.name = entry.value(QStringLiteral("name")).toString();
            readable = list.at(i).isObject() && !preset.name.trimmed().isEmpty()
                       && preset.name == preset.name.trimmed() && preset.name.size() <= kMaxPresetName
                       && !names.contains(preset.name)
                       && keyMapOf(entry.value(QStringLiteral("keys")), &preset.keys);
            names.insert(preset.name);
            presets << preset;
        }
        if (!readable) {
            presets.clear();
            QJsonObject fresh = versioned();
            fresh.insert(QStringLiteral("presets"), QJsonArray());
            setAside(QString::fromLatin1(kPresetsFile), textOfDocument(fresh));
        }
    }
    m_presets = presets;

    QList<BrushKey> brushKeys;
    const QString brushText = m_paths->read(QString::fromLatin1(kBrushFile));
    if (!brushText.isEmpty()) {
        QJsonObject doc;
        bool readable = documentOf(brushText, &doc) && doc.value(QStringLiteral("brushes")).isArray();
        const QJsonArray list = doc.value(QStringLiteral("brushes")).toArray();
        readable = readable && list.size() <= kMaxBrushKeys;
        QSet<QString> held;
        for (int i = 0; readable && i < list.size(); ++i) {
            const QJsonObject entry = list.at(i).toObject();
            BrushKey key;
            key.key = entry.value(QStringLiteral("key")).toString();
            key.brush = entry.value(QStringLiteral("brush")).toString();
            key.name = entry.value(QStringLiteral("name")).toString();
            const QJsonValue kind = entry.value(QStringLiteral("kind"));
            key.kind = kind.toInt(-1);
            readable = list.at(i).isObject() && validKeyText(key.key) && !held.contains(key.key)
                       && !key.brush.isEmpty() && kind.isDouble() && key.kind >= 0
                       && double(key.kind) == kind.toDouble() && entry.value(QStringLiteral("name")).isString();
            held.insert(key.key);
            brushKeys << key;
        }
        if (!readable) {
            brushKeys.clear();
            QJsonObject fresh = versioned();
            fresh.insert(QStringLiteral("brushes"), QJsonArray());
            setAside(QString::fromLatin1(kBrushFile), textOfDocument(fresh));
        }
    }
    m_brushKeys = brushKeys;

    emit keysChanged();
    emit presetsChanged();
    emit brushKeysChanged();
    emit damagedFilesChanged();
}

QStringList ShortcutStore::takeUntoldDamagedFiles()
{
    return std::exchange(m_untold, {});
}

QString ShortcutStore::keyText(int key, int modifiers) const
{
    return combinationText(key, Qt::KeyboardModifiers(modifiers));
}

QString ShortcutStore::shownKey(const QString& keyText) const
{
    return QKeySequence::fromString(keyText, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QString ShortcutStore::actionHolding(const KeyMap& keys, const QString& keyText) const
{
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it.value().contains(keyText))
            return it.key();
    return {};
}

int ShortcutStore::brushHolding(const QString& keyText) const
{
    for (int i = 0; i < m_brushKeys.size(); ++i)
        if (m_brushKeys.at(i).key == keyText)
            return i;
    return -1;
}

QString ShortcutStore::actionOf(int key, int modifiers) const
{
    const QString text = keyText(key, modifiers);
    return text.isEmpty() ? QString() : actionHolding(m_keys, text);
}

QVariantMap ShortcutStore::brushOf(int key, int modifiers) const
{
    const QString text = keyText(key, modifiers);
    const int index = text.isEmpty() ? -1 : brushHolding(text);
    if (index < 0)
        return {};
    return brushKeys().at(index).toMap();
}

QVariantMap ShortcutStore::clashWith(const QString& keyText, const QString& exceptAction, int exceptBrush) const
{
    const QString action = actionHolding(m_keys, keyText);
    if (!action.isEmpty() && action != exceptAction) {
        QVariantMap out = refused(QStringLiteral("clash"));
        out.insert(QStringLiteral("action"), action);
        return out;
    }
    const int brush = brushHolding(keyText);
    if (brush >= 0 && brush != exceptBrush) {
        QVariantMap out = refused(QStringLiteral("clash"));
        out.insert(QStringLiteral("brushName"), m_brushKeys.at(brush).name);
        return out;
    }
    return {};
}

bool ShortcutStore::writeKeys(const KeyMap& keys)
{
    QJsonObject doc = versioned();
    doc.insert(QStringLiteral("keys"), keyMapJson(keys));
    return m_paths->write(QString::fromLatin1(kKeysFile), textOfDocument(doc));
}

bool ShortcutStore::writePresets(const QList<Preset>& presets)
{
    QJsonArray list;
    for (const Preset& preset : presets)
        list.append(QJsonObject{{QStringLiteral("name"), preset.name}, {QStringLiteral("keys"), keyMapJson(preset.keys)}});
    QJsonObject doc = versioned();
    doc.insert(QStringLiteral("presets"), list);
    return m_paths->write(QString::fromLatin1(kPresetsFile), textOfDocument(doc));
}

bool ShortcutStore::writeBrushKeys(const QList<BrushKey>& brushKeys)
{
    QJsonArray list;
    for (const BrushKey& entry : brushKeys)
        list.append(QJsonObject{{QStringLiteral("key"), entry.key},
                                {QStringLiteral("brush"), entry.brush},
                                {QStringLiteral("kind"), entry.kind},
                                {QStringLiteral("name"), entry.name}});
    QJsonObject doc = versioned();
    doc.insert(QStringLiteral("brushes"), list);
    return m_paths->write(QString::fromLatin1(kBrushFile), textOfDocument(doc));
}

QVariantMap ShortcutStore::setActionKey(const QString& action, const QString& keyText)
{
    if (!m_keys.contains(action) || !validKeyText(keyText))
        return refused(QStringLiteral("notKey"));
    const QVariantMap clash = clashWith(keyText, action, -1);
    if (!clash.isEmpty())
        return clash;
    KeyMap keys = m_keys;
    keys.insert(action, {keyText});
    if (!writeKeys(keys))
        return refused(QStringLiteral("notWritten"));
    m_keys = keys;
    emit keysChanged();
    return done();
}

QVariantMap ShortcutStore::clearAction(const QString& action)
{
    if (!m_keys.contains(action))
        return refused(QStringLiteral("notKey"));
    KeyMap keys = m_keys;
    keys.insert(action, {});
    if (!writeKeys(keys))
        return refused(QStringLiteral("notWritten"));
    m_keys = keys;
    emit keysChanged();
    return done();
}

QVariantMap ShortcutStore::resetActions()
{
    const KeyMap keys = defaults();
    if (!writeKeys(keys))
        return refused(QStringLiteral("notWritten"));
    m_keys = keys;
    emit keysChanged();
    return done();
}

QVariantMap ShortcutStore::savePreset(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxPresetName)
        return refused(QStringLiteral("name"));
    QList<Preset> presets = m_presets;
    bool replaced = false;
    for (Preset& preset : presets) {
        if (preset.name == trimmed) {
            preset.keys = m_keys;
            replaced = true;
        }
    }
    if (!replaced) {
        if (presets.size() >= kMaxPresets)
            return refused(QStringLiteral("full"));
        presets << Preset{trimmed, m_keys};
    }
    if (!writePresets(presets))
        return refused(QStringLiteral("notWritten"));
    m_presets = presets;
    emit presetsChanged();
    QVariantMap out = done();
    out.insert(QStringLiteral("replaced"), replaced);
    return out;
}

QVariantMap ShortcutStore::usePreset(const QString& name)
{
    for (const Preset& preset : std::as_const(m_presets)) {
        if (preset.name != name)
            continue;
        if (!writeKeys(preset.keys))
            return refused(QStringLiteral("notWritten"));
        m_keys = preset.keys;
        emit keysChanged();
        return done();
    }
    return refused(QStringLiteral("name"));
}

QVariantMap ShortcutStore::deletePreset(const QString& name)
{
    QList<Preset> presets = m_presets;
    const qsizetype removed = presets.removeIf([&](const Preset& p) { return p.name == name; });
    if (removed == 0)
        return refused(QStringLiteral("name"));
    if (!writePresets(presets))
        return refused(QStringLiteral("notWritten"));
    m_presets = presets;
    emit presetsChanged();
    return done();
}

QVariantMap ShortcutStore::setBrushKey(const QString& brushId, int kind, const QString& name, const QString& keyText)
{
    if (brushId.isEmpty() || kind < 0 || !validKeyText(keyText))
        return refused(QStringLiteral("notKey"));
    int own = -1;
    for (int i = 0; i < m_brushKeys.size(); ++i)
        if (m_brushKeys.at(i).brush == brushId && m_brushKeys.at(i).kind == kind)
            own = i;
    const QVariantMap clash = clashWith(keyText, QString(), own);
    if (!clash.isEmpty())
        return clash;
    QList<BrushKey> list = m_brushKeys;
    if (own >= 0)
        list[own] = BrushKey{keyText, brushId, kind, name};
    else if (list.size() >= kMaxBrushKeys)
        return refused(QStringLiteral("full"));
    else
        list << BrushKey{keyText, brushId, kind, name};
    if (!writeBrushKeys(list))
        return refused(QStringLiteral("notWritten"));
    m_brushKeys = list;
    emit brushKeysChanged();
    return done();
}

QVariantMap ShortcutStore::clearBrushKey(const QString& brushId, int kind)
{
    QList<BrushKey> list = m_brushKeys;
    if (list.removeIf([&](const BrushKey& k) { return k.brush == brushId && k.kind == kind; }) == 0)
        return refused(QStringLiteral("name"));
    if (!writeBrushKeys(list))
        return refused(QStringLiteral("notWritten"));
    m_brushKeys = list;
    emit brushKeysChanged();
    return done();
}

QString ShortcutStore::brushKeyOf(const QString& brushId, int kind) const
{
    for (const BrushKey& entry : m_brushKeys)
        if (entry.brush == brushId && entry.kind == kind)
            return entry.key;
    return {};
}

} // namespace orv::app
