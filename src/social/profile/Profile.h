#pragma once
// The header of the own profile page: the gamer tag, the player's own picture and the avatar
// chooser. The chooser's list comes from the chat-room customizations, loaded once per header
// start and reused while the header lives; a chosen picture is uploaded, cached as
// "MyProfile/Avatar.jpg" and shown, and the bottom bar's header reloads its picture 2 s later.

#include "shell/dialogs/BaseDialog.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace lumeno {

struct Asset;

class Profile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the profile page")
    Q_PROPERTY(QString gamerTag READ gamerTag NOTIFY changed)
    Q_PROPERTY(QImage avatar READ avatar NOTIFY changed)
    Q_PROPERTY(bool avatarVisible READ avatarVisible NOTIFY changed)
    Q_PROPERTY(QObject *avatarsDialog READ avatarsDialog CONSTANT)

public:
    class OpenAvatarsDialogs;
    static constexpr double kHeaderRefreshSeconds = 2.0;

    // Names of the avatars already placed in the chooser, and whether its list must be loaded
    // again (set whenever a header starts).
    static inline QSet<QString> pictures;
    static inline bool _rejectReloading = true;

    explicit Profile(QObject *parent = nullptr);
    ~Profile() override;

    // The header starts: shows the gamer tag and the cached own picture, marks the list.
    void start();
    void SetUserName(const QString &gamerTag);
    Q_INVOKABLE void openAvatarsDialog();

    QString gamerTag() const { return m_gamerTag; }
    QImage avatar() const { return m_avatar; }
    bool avatarVisible() const { return !m_avatar.isNull(); }
    QObject *avatarsDialog() const;
    OpenAvatarsDialogs *dialog() const { return m_dialog; }

    // <data>/MyProfile/Avatar.jpg
    static QString OwnPicturePath();

    void SetAvatarImage(const QByteArray &fileBytes);

signals:
    void changed();

private:
    QCoro::Task<> loadOwnPicture();

    QString m_gamerTag;
    QImage m_avatar;
    OpenAvatarsDialogs *m_dialog;
};

// The avatar chooser: one cell per avatar picture of the server's asset list.
class Profile::OpenAvatarsDialogs : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QAbstractItemModel *cells READ cells CONSTANT)

public:
    enum Role { NameRole = Qt::UserRole + 1, ImageRole, ReadyRole, CurrentRole };

    explicit OpenAvatarsDialogs(Profile *header);

    QCoro::Task<> Show();
    // Places the cell of `asset` at `position` and reads its cached picture.
    QCoro::Task<> CheckAssetHash(Asset asset, int position);
    QCoro::Task<> UploadProfilePicture(QByteArray fileBytes);
    void RefreshHeader();

    // A tap on a ready cell: hide the window, upload the picture, refresh the header.
    Q_INVOKABLE void pressCell(int row);
    Q_INVOKABLE void pressClose();

    bool loading() const { return m_loading; }
    QAbstractItemModel *cells() const;
    int cellCount() const;

signals:
    void loadingChanged();

private:
    friend class Profile;
    class Cells;
    Profile *m_header;
    Cells *m_cells;
    bool m_loading = true;
};

} // namespace lumeno
