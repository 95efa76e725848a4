#pragma once
// The fader of scenes without an overlay: fades run their action at once, jumps do nothing.

#include "shell/transitions/SceneFader.h"

namespace lumeno {

class NoSceneFader : public SceneFader
{
public:
    static NoSceneFader &Instance();

    void FadeIn(Action action) override;
    void FadeOut(Action action) override;
    void SetFaded() override { }
    void SetUnFaded() override { }
};

} // namespace lumeno
