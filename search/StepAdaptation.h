#pragma once
// The step size of a walk, adapted towards half the moves accepted: a step too small
// for the funnel returns to the same minimum every time, one too large lands in
// unrelated ones. Every kAdaptEvery tries it grows by 10 % when more than half were
// accepted and shrinks by as much otherwise, within [kSmallest, kLargest].

#include <algorithm>

namespace search {

class StepAdaptation {
public:
    static constexpr int kAdaptEvery = 25;
    static constexpr double kAcceptanceAim = 0.5;
    static constexpr double kSmallest = 0.05;
    static constexpr double kLargest = 1.2;

    explicit StepAdaptation(double start) : step_(start) {}

    double size() const { return step_; }

    // Counts one tried move and whether the walk moved on.
    void count(bool accepted)
    {
        ++tried_;
        if (accepted) ++accepted_;
        if (tried_ == kAdaptEvery) {
            step_ *= static_cast<double>(accepted_) / tried_ > kAcceptanceAim ? 1.1 : 1.0 / 1.1;
            step_ = std::min(kLargest, std::max(kSmallest, step_));
            tried_ = accepted_ = 0;
        }
    }

private:
    double step_;
    int accepted_ = 0, tried_ = 0;
};

}  // namespace search
