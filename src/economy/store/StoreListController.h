#pragma once
// The controller of the "store" page: the catalogue shown as a three-column grid once the shell
// has loaded it, every row bound by its index, cups and the premium pass bought with coins after
// a confirmation, and free coins for a rewarded video tried provider by provider, the in-house
// one played full-screen with the interface hidden.

#include "StoreRows.h"
#include "protocol/DataClass.h"
#include "protocol/records/Product.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumeno {

class StoreListController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(StoreRows *rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int columns READ columns NOTIFY loadingChanged)
    // The page's own layer ("Canvas"); the header and the bar are the shell's.
    Q_PROPERTY(bool interfaceVisible READ interfaceVisible NOTIFY videoChanged)
    Q_PROPERTY(bool videoActive READ videoActive NOTIFY videoChanged)
    Q_PROPERTY(QUrl videoSource READ videoSource NOTIFY videoChanged)

public:
    static constexpr double kPollSeconds = 0.03;
    static constexpr int kColumns = 3;
    static constexpr double kAvailabilityToastSeconds = 2.0;
    static constexpr double kCupsToastSeconds = 4.0;
    // The id every report sends.
    static inline const QString kNoAdId = QStringLiteral("no_id");

    explicit StoreListController(QObject *parent = nullptr);
    ~StoreListController() override;

    void classBegin() override { }
    void componentComplete() override;

    // Waits for the catalogue, then builds the grid.
    void GetStoreProducts();
    StoreListItem HandleOnItemLoadedHandler(int index) const;

    // The binding rule of one product for the interface language and the build's market.
    static StoreListItem BindRow(const Product &p, const QString &language, const QString &market);
    // A float in its default decimal form: whole numbers without decimals, Latin digits.
    static QString DefaultFloat(float value);
    // The providers to try: the server's preferred one, then the defaults not yet listed.
    static QStringList ProviderList(const QString &preferred);

    Q_INVOKABLE void tapRow(int index);

    void PurchaseTicket(const Product &product);
    void PurchasePremium(const Product &product);
    void PrepareVideoAd();
    void ShowVideoAd(QStringList providers);
    void ReportShownVideoAd(const QString &provider);
    void SetVideoPlayer(const QString &link);

    // The page's video player reports here.
    Q_INVOKABLE void VideoPlayerStarted();
    Q_INVOKABLE void VideoPlayerFinished();
    Q_INVOKABLE void VideoPlayerError();

    StoreRows *rows() { return &m_rows; }
    bool loading() const { return m_loading; }
    int columns() const { return m_columns; }
    bool interfaceVisible() const { return m_interfaceVisible; }
    bool videoActive() const { return m_videoActive; }
    QUrl videoSource() const { return m_videoSource; }

signals:
    void loadingChanged();
    void videoChanged();
    // The player is set up for `videoSource`: play it.
    void playRequested();

private:
    void poll();
    void build();
    void setInterfaceVisible(bool visible);
    void endVideo();
    static QCoro::Task<> purchase(Product product, bool premium, QPointer<StoreListController> page);
    // Fetches the catalogue again and, while the page lives, shows it.
    static QCoro::Task<> refreshCatalogue(QPointer<StoreListController> page);
    QCoro::Task<> prepareVideoAd();
    QCoro::Task<> tryInternal(QStringList rest);
    static QCoro::Task<> report(QString provider);

    StoreRows m_rows;
    bool m_loading = true;
    int m_columns = 1;
    bool m_interfaceVisible = true;
    bool m_videoActive = false;
    QUrl m_videoSource;
    // Which player notifications are still listened to.
    bool m_onStarted = false;
    bool m_onEnded = false;
    bool m_onError = false;
};

} // namespace lumeno
