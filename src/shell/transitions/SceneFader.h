#pragma once
// What a scene's fade overlay offers: fade in (the overlay clears) or out (it covers the scene),
// each running an action at the end, and jumps to either end.

#include <functional>

namespace lumeno {

class SceneFader
{
public:
    using Action = std::function<void()>;

    virtual ~SceneFader() = default;
    virtual void FadeIn(Action action) = 0;
    virtual void FadeOut(Action action) = 0;
    virtual void SetFaded() = 0;
    virtual void SetUnFaded() = 0;
};

} // namespace lumeno
