/*
 * Declares the controller that QML creates for the player's lotteries, with its row model and the
 * prize list for the dialog. Both models are members handed out by pointer through constant
 * properties, so QML binds to them once and sees later changes through the models' own signals.
 * The loading and visibility flags share the single changed signal. The request starts in
 * componentComplete, not in the constructor.
 */
#pragma once
// The player's lotteries on the "lotteries" page: every lottery the player took part in, with
// its draw date in the Persian calendar, and a tap opening the prizes dialog for it.

#include "LotteryRows.h"
#include "PrizesListController.h"
#include "protocol/DataClass.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace lumeno {

class UserLotteriesListController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LotteryRows *rows READ rows CONSTANT)
    Q_PROPERTY(PrizesListController *dialogPrizes READ dialogPrizes CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool listVisible READ listVisible NOTIFY changed)
    Q_PROPERTY(bool emptyVisible READ emptyVisible NOTIFY changed)

public:
    explicit UserLotteriesListController(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    void getUserLotteries();
    // Takes the reply, or none when the exchange failed; it can be called again with a newer one.
    void SetUserLotteries(const std::optional<DataClass> &reply);
    // Gives an empty item, with lottery id 0, for an index outside the rows.
    LotteryListItem HandleOnItemLoadedHandler(int index) const;

    // Depends only on the lottery passed in and the localization helpers, so it needs no
    // controller.
    static LotteryListItem BindRow(const Lottery &lottery);

    Q_INVOKABLE void tapRow(int index);

    LotteryRows *rows() { return &m_rows; }
    PrizesListController *dialogPrizes() { return &m_dialogPrizes; }
    bool loading() const { return m_loading; }
    bool listVisible() const { return m_listVisible; }
    bool emptyVisible() const { return m_emptyVisible; }
    const QList<Lottery> &lotteriesList() const { return m_lotteries; }

signals:
    void changed();

private:
    QCoro::Task<> fetch();

    LotteryRows m_rows;
    // One prize list serves every tap; the prizes of the next lottery replace those of the last.
    PrizesListController m_dialogPrizes;
    bool m_loading = true;
    // Both flags start false, so neither the list nor the empty notice is flagged visible before a
    // good reply.
    bool m_listVisible = false;
    bool m_emptyVisible = false;
    // The row model keeps only a count, so the binder reads the lotteries from here.
    QList<Lottery> m_lotteries;
};

} // namespace lumeno
