#pragma once

#include "controller/BaseController.h"

#include <QString>
#include <QUrl>

class NetworkCallable;

// The profile page's server calls: the account's security information, the
// profile update, and the avatar: prepared as a 300 x 300 PNG, then put into
// the object store.
class UserController : public BaseController {
    Q_OBJECT

public:
    static constexpr int kAvatarSide = 300;
    static constexpr int kAvatarScene = 6;
    static constexpr int kAvatarTagType = 12;
    // Keys built for one upload: the first and at most two more.
    static constexpr int kAvatarKeyTries = 3;

    explicit UserController(QObject* parent = nullptr);

    // The picture's largest centred square, upright and scaled to the avatar
    // size, saved as "user-avatar.png" in the cache folder. Returns the
    // file's URL, or an empty text when the picture cannot be read or saved.
    Q_INVOKABLE QString prepareAvatar(const QUrl& sourceUrl);
    // Puts the prepared file into the object store; success carries the
    // object key.
    Q_INVOKABLE void uploadAvatar(const QUrl& localUrl, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void updateProfile(int sex, const QString& addr, const QString& nick, const QString& avatar,
                                   const QString& instruction, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getSecurityInfo(NetworkCallable* callable = nullptr);

    // The prepared avatar's path.
    static QString avatarFilePath();
    // The signed-in user's id, 0 without a record.
    static int userId();
};
