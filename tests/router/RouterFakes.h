/*
 * Puts one object behind eight service interfaces so that router tests can watch and steer what
 * the router asks for. The constructor registers the object with each service slot and the
 * destructor clears the slots. In between, a call on an interface is forwarded to the
 * std::function member of the same purpose, or does nothing where there is none. The member is
 * read at call time, so a test can swap an answer after installation and the next call sees it.
 */
#pragma once
// Fakes of the services the page router asks of the layers above it. Each answer is a
// function the test may replace; the defaults do nothing. Installed for the fixture's lifetime.

#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/router/ShellServices.h"

#include <functional>

namespace lumeno::test {

// The service slots hold pointers to this object's base parts, so it has to stay where it was
// built: a copy would not be the installed one, yet its destructor would clear the slots.
struct RouterFakes : AppControl,
                     ShellDialogs,
                     MainMenuPanel,
                     PipelineControl,
                     ShellAccount,
                     ResourceEvents,
                     GameChatLink,
                     CuePreferences
{
    std::function<void()> quit = [] {};
    std::function<void()> askQuit = [] {};
    std::function<void()> quitGameDialog = [] {};
    std::function<void()> dismissWaiting = [] {};
    std::function<void(const QString &, double)> toast = [](const QString &, double) {};
    // The panel counts as closed by default, so the back key goes past it unless a test says
    // otherwise.
    std::function<bool()> panelOpen = [] { return false; };
    std::function<void()> closePanel = [] {};
    std::function<void()> disconnect = [] {};
    std::function<void()> loggedOut = [] {};
    // A coroutine that finishes at once, so awaiting code continues without needing an event loop.
    std::function<QCoro::Task<>()> refresh = []() -> QCoro::Task<> { co_return; };
    std::function<void(const QString &, const QString &, int, const QString &, const QString &)> event
        = [](const QString &, const QString &, int, const QString &, const QString &) {};
    // Every preference reads as on until a test replaces this.
    std::function<bool(const QString &)> prefs = [](const QString &) { return true; };

    // withDialogs: also stand in for the dialog kit (tests of the kit itself install the real one).
    explicit RouterFakes(bool withDialogs = true)
    {
        Service<AppControl>::install(this);
        if (withDialogs)
            Service<ShellDialogs>::install(this);
        Service<MainMenuPanel>::install(this);
        Service<PipelineControl>::install(this);
        Service<ShellAccount>::install(this);
        Service<ResourceEvents>::install(this);
        Service<GameChatLink>::install(this);
        Service<CuePreferences>::install(this);
    }
    ~RouterFakes() override
    {
        // Another dialog kit may have been installed since, and that one is left alone.
        // installed() is asked first because get() on an empty slot reports an error, which would
        // turn up in tests built without the dialogs.
        if (Service<ShellDialogs>::installed() && Service<ShellDialogs>::get() == this)
            Service<ShellDialogs>::install(nullptr);
        Service<AppControl>::install(nullptr);
        Service<MainMenuPanel>::install(nullptr);
        Service<PipelineControl>::install(nullptr);
        Service<ShellAccount>::install(nullptr);
        Service<ResourceEvents>::install(nullptr);
        Service<GameChatLink>::install(nullptr);
        Service<CuePreferences>::install(nullptr);
    }

    void quitApplication() override { quit(); }
    void initServices() override { }
    // The callback is dropped without being called, so code waiting for a country gets no answer
    // here.
    void fetchCountry(std::function<void(std::optional<QByteArray>)>) override { }
    void askToQuit() override { askQuit(); }
    void showQuitGameDialog() override { quitGameDialog(); }
    void dismissWaitingDialog() override { dismissWaiting(); }
    void showToast(const QString &message, double seconds) override { toast(message, seconds); }
    bool isOpen() override { return panelOpen(); }
    void close() override { closePanel(); }
    void disconnectPipeline() override { disconnect(); }
    void logout() override { loggedOut(); }
    QCoro::Task<> refreshAccountInfo() override { return refresh(); }
    void resourceEvent(const QString &flow, const QString &currency, int amount, const QString &type,
        const QString &id) override
    {
        // Arguments pass on in the same order; four of the five are strings, so swapping two would
        // still compile.
        event(flow, currency, amount, type, id);
    }
    void pipelineConnecting() override { }
    void pipelineConnected() override { }
    void pipelineLost() override { }
    bool GetBoolPrefs(const QString &key) override { return prefs(key); }
};

} // namespace lumeno::test
