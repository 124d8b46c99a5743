#pragma once

#include <QImage>
#include <QString>

#include <functional>

// One brush of the library as the main program sees it. Both sides are built
// from this header, so the slot order below is fixed. Parameters are read
// and written by their text keys; a getter's `ok`, when given, tells whether
// the key was known. No virtual destructor: the engine alone frees brushes.
class IOrvBrush {
public:
    virtual bool getBool(const QString& key, bool* ok = nullptr) = 0;              // 0
    virtual bool setBool(const QString& key, bool value) = 0;                      // 1
    virtual int getInt(const QString& key, bool* ok = nullptr) = 0;                // 2
    virtual bool setInt(const QString& key, int value) = 0;                        // 3
    virtual float getFloat(const QString& key, bool* ok = nullptr) = 0;            // 4
    virtual bool setFloat(const QString& key, float value) = 0;                    // 5
    virtual QString getString(const QString& key, bool* ok = nullptr) = 0;         // 6
    virtual bool setString(const QString& key, const QString& value) = 0;          // 7
    // Delivers the thumbnail of the brush for a tool type, later and possibly
    // on another thread.
    virtual void getThumbImage(int type, unsigned mainColor, unsigned hollowColor,
                               std::function<void(QImage)> callback) = 0;          // 8
    virtual QString getPackageId() = 0;                                            // 9
    virtual bool isBuildIn() = 0;                                                  // 10
    virtual void resetParams() = 0;                                                // 11
    virtual bool saveAsDefaultParams() = 0;                                        // 12
    virtual IOrvBrush* getAssistBrush() = 0;                                       // 13
    virtual IOrvBrush* setAssistBrush(IOrvBrush* other) = 0;                       // 14
    virtual IOrvBrush* getStrokeBrush() = 0;                                       // 15
    virtual IOrvBrush* setStrokeBrush(IOrvBrush* other) = 0;                       // 16
    virtual bool swapMainAndAssistBrush() = 0;                                     // 17

protected:
    ~IOrvBrush() = default;
};
