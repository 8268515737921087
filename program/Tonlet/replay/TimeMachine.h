#pragma once

// The time machine: the last minutes of the channel played again.
class TimeMachine {
public:
    virtual ~TimeMachine() = default;

    virtual bool IsTimeMachinePlaying() const = 0;
    virtual void StartTimeMachine() = 0;
    virtual void OnTimeMachineTimer() = 0;
};
