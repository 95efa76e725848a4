/*
 * Runs a fade's action before the call returns, through one shared instance that keeps no state;
 * an empty action is skipped.
 */
#include "shell/transitions/NoSceneFader.h"

namespace lumeno {

NoSceneFader &NoSceneFader::Instance()
{
    static NoSceneFader fader;
    return fader;
}

void NoSceneFader::FadeIn(Action action)
{
    if (action)
        action();
}

void NoSceneFader::FadeOut(Action action)
{
    if (action)
        action();
}

} // namespace lumeno
