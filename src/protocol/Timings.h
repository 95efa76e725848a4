#pragma once
// Every network timeout and retry delay of the client, with the values it ships with. Tests
// shorten them; nothing else hard-codes a delay.

namespace lumeno {

struct Timings
{
    // Request transport.
    int socketConnectTimeoutMs = 5000;
    int socketIoTimeoutMs = 15000;
    int httpOverallTimeoutMs = 5000;
    int httpIoTimeoutMs = 30000;
    int failedExchangeWaitMs = 1000;
    // Pipeline.
    int pipelineConnectTimeoutMs = 5000;
    int pipelineSilenceMs = 15000;
    int pipelineWriteTimeoutMs = 15000;
    // Start-up fetches that retry until they succeed.
    int entranceRetryMs = 1000;
    int assetCatalogueRetryMs = 1000;
    int clientInfoRetryMs = 1000;
    int entryFeeRetryMs = 1000;
    int storeProductsRetryMs = 3000;
    int countryRetryMs = 1000;

    // The values in force (main thread writes them at start; tests change them before use).
    static Timings &current();
};

} // namespace lumeno
