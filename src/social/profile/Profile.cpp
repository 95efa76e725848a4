/*
 * Runs the profile header, with its gamer tag and picture, and the dialog for choosing a new
 * avatar. start() fills the header from the account and the picture on disk, or asks the server
 * when there is none. The dialog's Show fetches the asset list, places cells for the usable
 * avatars and lets CheckAssetHash fill them as their bytes arrive. Pressing a filled cell uploads
 * its bytes; once the server accepts them, they are written to the file start() reads and handed
 * to SetAvatarImage, which also moves the mark in the dialog.
 */
#include "Profile.h"

#include "social/card/PlayerRequests.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/records/Asset.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/menu/BottomNavEventManager.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"
#include "startup/AccountManager.h"
#include "startup/AssetsManager.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QPointer>

namespace lumeno {

namespace {
const QString kOwnPictureDir = QStringLiteral("MyProfile");
const QString kOwnPictureName = QStringLiteral("Avatar.jpg");
} // namespace

// The chooser's cells, in list order: a cell is placed before its picture is read.
class Profile::OpenAvatarsDialogs::Cells : public QAbstractListModel
{
public:
    struct Cell
    {
        QString name;
        QImage image;
        QByteArray bytes;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cells.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_cells.size())
            return {};
        const Cell &c = m_cells[index.row()];
        switch (role) {
        case NameRole:
            return c.name;
        case ImageRole:
            return c.image;
        case ReadyRole:
            return !c.bytes.isEmpty();
        case CurrentRole:
            // Compares whole files byte for byte. The empty test keeps unfilled cells from being
            // marked while m_current is empty too.
            return !c.bytes.isEmpty() && c.bytes == m_current;
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return { { NameRole, "name" }, { ImageRole, "image" }, { ReadyRole, "ready" }, { CurrentRole, "current" } };
    }

    void clear()
    {
        beginResetModel();
        m_cells.clear();
        endResetModel();
    }
    int place(const QString &name, int position)
    {
        // A row must lie between 0 and the count, so position 5 with 2 cells becomes 2.
        const int row = std::clamp(position, 0, int(m_cells.size()));
        beginInsertRows({}, row, row);
        m_cells.insert(row, Cell { name, {}, {} });
        endInsertRows();
        return row;
    }
    void fill(const QString &name, const QByteArray &bytes)
    {
        // Looked up by name, since rows may have shifted or been cleared between placing and
        // arrival; with no match nothing happens.
        for (int row = 0; row < m_cells.size(); ++row) {
            if (m_cells[row].name != name)
                continue;
            m_cells[row].bytes = bytes;
            m_cells[row].image = QImage::fromData(bytes);
            emit dataChanged(index(row), index(row));
        }
    }
    const Cell *at(int row) const { return row >= 0 && row < m_cells.size() ? &m_cells[row] : nullptr; }

    // The picture the player wears now: its cell is marked.
    void setCurrent(const QByteArray &bytes)
    {
        m_current = bytes;
        // The whole range is announced because one cell may lose the mark while another gains it.
        // An empty list has no valid index to name.
        if (!m_cells.isEmpty())
            emit dataChanged(index(0), index(int(m_cells.size()) - 1), { CurrentRole });
    }

private:
    QList<Cell> m_cells;
    QByteArray m_current;
};

Profile::Profile(QObject *parent)
    : QObject(parent)
    , m_dialog(new OpenAvatarsDialogs(this))
{
}

Profile::~Profile() = default;

QObject *Profile::avatarsDialog() const
{
    return m_dialog;
}

QString Profile::OwnPicturePath()
{
    return QDir(SharedData::ApplicationPersistentDataPath)
        .filePath(kOwnPictureDir + QLatin1Char('/') + kOwnPictureName);
}

void Profile::start()
{
    SetUserName(AccountManager::GetGamerTag());
    _rejectReloading = true;
    loadOwnPicture();
}

QCoro::Task<> Profile::loadOwnPicture()
{
    QPointer<Profile> self(this);
    std::optional<QByteArray> bytes = Utilities::ReadFileBytes(OwnPicturePath());
    // An empty file counts as missing. With a usable file there is no waiting, and the picture is
    // set before start() returns.
    if (!bytes || bytes->isEmpty()) {
        PlayerRequests *server = Service<PlayerRequests>::get();
        if (!server)
            co_return;
        bytes = co_await server->GetAvatar(AccountManager::GetUserId());
    }
    if (self && bytes && !bytes->isEmpty())
        self->SetAvatarImage(*bytes);
}

void Profile::SetUserName(const QString &gamerTag)
{
    m_gamerTag = gamerTag;
    emit changed();
}

void Profile::SetAvatarImage(const QByteArray &fileBytes)
{
    // Bytes that do not decode leave the old picture and mark in place. The cells get the raw
    // bytes, not the image, because the mark is matched on them.
    const QImage image = QImage::fromData(fileBytes);
    if (image.isNull())
        return;
    m_avatar = image;
    m_dialog->m_cells->setCurrent(fileBytes);
    emit changed();
}

void Profile::openAvatarsDialog()
{
    SharedResources::Audio::PlayTabButtonSound();
    m_dialog->Show();
}

Profile::OpenAvatarsDialogs::OpenAvatarsDialogs(Profile *header)
    : BaseDialog(header)
    , m_header(header)
    , m_cells(new Cells(this))
{
    // The back key closes the chooser before it acts for the page.
    SharedResources::AddBackOverlay(this, [this] { return Close(); });
}

QAbstractItemModel *Profile::OpenAvatarsDialogs::cells() const
{
    return m_cells;
}

int Profile::OpenAvatarsDialogs::cellCount() const
{
    return m_cells->rowCount();
}

QCoro::Task<> Profile::OpenAvatarsDialogs::Show()
{
    Open();
    // True means the list is still to be fetched. It is cleared only after the cells were placed,
    // so an opening that ends early or throws leaves the next one to try again.
    if (!_rejectReloading)
        co_return; // the cells already placed stay
    try {
        QPointer<OpenAvatarsDialogs> self(this);
        pictures.clear();
        PlayerRequests *server = Service<PlayerRequests>::get();
        if (!server)
            co_return;
        const PlayerRequests::Reply reply = co_await server->getChatRoomCustomizations();
        if (!self || !reply)
            co_return; // no reply: loaded at the next opening
        m_loading = false;
        emit loadingChanged();
        m_cells->clear();
        if (reply->assets) {
            int position = 0;
            for (const Asset &asset : *reply->assets) {
                // Repeated names are dropped, which matters because fill() finds cells by name.
                if (asset.type == QLatin1String("Avatar") && asset.format != QLatin1String("svg")
                    && !pictures.contains(asset.name)) {
                    pictures.insert(asset.name);
                    // Not awaited: the call runs up to its first wait, which places its cell
                    // before the next asset is looked at, and the downloads then overlap.
                    CheckAssetHash(asset, position);
                }
                ++position;
            }
        }
        _rejectReloading = false;
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

// The asset is taken by value because this coroutine can outlast the reply it came from.
QCoro::Task<> Profile::OpenAvatarsDialogs::CheckAssetHash(Asset asset, int position)
{
    QPointer<OpenAvatarsDialogs> self(this);
    // The position counts skipped assets too, so it is cut to the current count. In a list of
    // non-avatar, avatar, svg avatar, avatar, positions 1 and 3 become rows 0 and 1.
    m_cells->place(asset.name, std::min(position, m_cells->rowCount()));
    const QString fileName = AssetsManager::AssetFileName(asset);
    if (fileName.isEmpty())
        co_return;
    PlayerRequests *server = Service<PlayerRequests>::get();
    if (!server)
        co_return;
    const PlayerRequests::Bytes bytes = co_await server->GetAsset(fileName);
    if (self && bytes && !bytes->isEmpty())
        m_cells->fill(asset.name, *bytes);
}

void Profile::OpenAvatarsDialogs::pressCell(int row)
{
    const Cells::Cell *cell = m_cells->at(row);
    if (!cell || cell->bytes.isEmpty())
        return;
    const QByteArray bytes = cell->bytes;
    Hide();
    // Returns at its first wait, so the header refresh below is timed from the press, not from the
    // server's answer.
    UploadProfilePicture(bytes);
    RefreshHeader();
}

void Profile::OpenAvatarsDialogs::pressClose()
{
    SharedResources::Audio::PlayTabButtonSound();
    Hide();
}

QCoro::Task<> Profile::OpenAvatarsDialogs::UploadProfilePicture(QByteArray fileBytes)
{
    try {
        QPointer<OpenAvatarsDialogs> self(this);
        PlayerRequests *server = Service<PlayerRequests>::get();
        if (!server)
            co_return;
        const PlayerRequests::Reply reply = co_await server->uploadProfilePicture(fileBytes);
        if (!reply || reply->response != Codes::RESPONSE_OK)
            co_return;
        // Reached only after the server accepted the picture. The file is written even if the
        // dialog is gone by then; only the header update needs `self`, as m_header is a member.
        Utilities::WriteFileBytes(QDir(SharedData::ApplicationPersistentDataPath).filePath(kOwnPictureDir),
            kOwnPictureName, fileBytes);
        if (self)
            m_header->SetAvatarImage(fileBytes);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void Profile::OpenAvatarsDialogs::RefreshHeader()
{
    // The lambda captures nothing, so it does not depend on this dialog still existing; the
    // navigation manager is looked up when the delay ends.
    FrameClock::instance().after(kHeaderRefreshSeconds, nullptr, [] {
        if (BottomNavEventManager::bottomNavEventManager)
            BottomNavEventManager::bottomNavEventManager->RefreshPicture();
    });
}

} // namespace lumeno
