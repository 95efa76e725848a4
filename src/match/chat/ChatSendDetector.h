#pragma once
// The in-game chat of a match page: the input's mirror text that sends on Enter, the bubble
// list (own messages right, the opponent's left) and its panel.

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class ChatBubbles : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { MessageRole = Qt::UserRole + 1, OwnRole };
    struct Bubble
    {
        QString message;
        bool own = false;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void append(const Bubble &b);
    const QVector<Bubble> &items() const { return m_items; }

private:
    QVector<Bubble> m_items;
};

class ChatSendDetector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString InputText READ inputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool panelVisible READ panelVisible NOTIFY panelVisibleChanged)
    Q_PROPERTY(ChatBubbles *bubbles READ bubbles CONSTANT)
public:
    explicit ChatSendDetector(QObject *parent = nullptr);

    // The input's change action: on a line break, sends the trimmed text and clears the input.
    Q_INVOKABLE void onTextEntered(const QString &text);
    // A relayed line: `position` is the sender's seat.
    void receiveChatListMessage(const QString &message, int position);
    Q_INVOKABLE void showChatListPanel();
    Q_INVOKABLE void showChatListPanel(const QString &texttt);
    Q_INVOKABLE void hideChatListPanel();
    // True when the panel was open and is now closed.
    bool closePanel();

    QString inputText() const { return m_input; }
    bool panelVisible() const { return m_panel; }
    ChatBubbles *bubbles() { return &m_bubbles; }

signals:
    void inputTextChanged();
    void panelVisibleChanged();
    // The view clears its field and ends editing.
    void editingFinished();
    void bubbleAdded();

private:
    QString m_input;
    bool m_panel = false;
    ChatBubbles m_bubbles;
};

} // namespace lumeno
