#pragma once
// The prizes of one lottery: the window opens at once and fills when the prize list arrives.
// The caller hands over its loading indicator and its prize list; the dialog's own view shows
// the same state.

#include "protocol/records/Prize.h"
#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

namespace lumeno {

class Dialogs::DialogPrizes : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY prizesChanged)
    // One entry per prize: {name, description, status, statusColor, winner, mine}; `mine` marks
    // a prize the signed-in player won, which carries the claim button.
    Q_PROPERTY(QVariantList prizes READ prizes NOTIFY prizesChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString claimCaption READ claimCaption NOTIFY textsChanged)

public:
    using LoadingIndicator = std::function<void(bool visible)>;
    using PrizesList = std::function<void(const QList<Prize> &prizes)>;

    static constexpr double kClaimToastSeconds = 3.0;

    using BaseDialog::BaseDialog;

    void Show(int lotteryId, LoadingIndicator loading, PrizesList list);
    void Dismiss() { Hide(); }

    Q_INVOKABLE void pressClose();
    // "Button Claim" of the player's own prize: prizes are claimed through support.
    Q_INVOKABLE void pressClaim(int index);

    bool loadingVisible() const { return m_loading; }
    QVariantList prizes() const { return m_prizes; }
    QString title() const { return m_title; }
    QString claimCaption() const { return m_claimCaption; }

signals:
    void prizesChanged();

private:
    QCoro::Task<> load(int lotteryId, quint64 binding, LoadingIndicator loading, PrizesList list);
    void setLoading(bool visible, const LoadingIndicator &loading);

    bool m_loading = true;
    QVariantList m_prizes;
    QString m_title;
    QString m_claimCaption;
};

} // namespace lumeno
