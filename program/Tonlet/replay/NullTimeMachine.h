#pragma once

#include "program/Tonlet/replay/TimeMachine.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullTimeMachine : public TimeMachine {
public:
    bool IsTimeMachinePlaying() const override { return false; }
    void StartTimeMachine() override {}
    void OnTimeMachineTimer() override {}
};
