#pragma once

// Brush packages as the brush panel lists them: one engine package, and the
// fixed entry of recently used brushes that the screens put in front.
#include <QList>
#include <QObject>
#include <QString>

class IOrvBrushPackage;

namespace orv::app {

class BrushModel;

class BrushPackage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(bool buildIn READ buildIn CONSTANT)
    Q_PROPERTY(bool isRecently READ isRecently CONSTANT)

public:
    explicit BrushPackage(QObject* parent = nullptr);

    // Binds or rebinds the engine package (owned by the brush library), then
    // announces id and name.
    void setPackage(IOrvBrushPackage* package);
    // The same under the names the bridge code uses.
    void setInternalPackage(IOrvBrushPackage* package) { setPackage(package); }
    IOrvBrushPackage* getInternalPackage() const { return m_package; }

    QString name() const;
    // Renames through the engine; nameChanged follows either way.
    void setName(const QString& name);
    QString id() const;
    bool buildIn() const;
    bool isRecently() const { return false; }

    // The package's brushes of a brush type (the library's BrushType), in
    // the engine's order, as the brush singleton's cached models.
    Q_INVOKABLE QList<orv::app::BrushModel*> getBrushList(int brushType) const;

signals:
    void nameChanged();
    void idChanged();

private:
    IOrvBrushPackage* m_package = nullptr;
};

// The pseudo-package of recently used brushes. The screens give their
// instance a brush-list function of their own.
class BrushRecentlyPackage : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecently READ isRecently CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool buildIn READ buildIn CONSTANT)

public:
    explicit BrushRecentlyPackage(QObject* parent = nullptr) : QObject(parent) {}

    bool isRecently() const { return true; }
    QString name() const;
    QString id() const { return QStringLiteral("RecentlyUsed"); }
    bool buildIn() const { return false; }
};

} // namespace orv::app
