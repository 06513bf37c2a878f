// The application's services that the calculation engine calls: its
// diagnostic messages in the program's message box, its beep, the test
// whether the user wants to interrupt a step, and whether the queue is idle.
#pragma once

#include <cstdint>

#include "calc/zbsEnvironment.h"
#include "foundation/status.h"

// Shows the engine's message (nothing when the status is set: the default
// answer comes back) with icon and buttons by level; 1 for OK or Yes, 0 for
// No, 0xFFFF for Cancel, 0xFFFE for anything else.
std::uint16_t EngineMessageHandler(zbsStatus* status, const char* text, const char* unused, std::uint16_t level,
                                   std::uint16_t defaultAnswer);
void EngineBeep();
// 1 while the interrupt switch is on and a key, a mouse move or a left
// button press waits in the queue; else 0.
std::uint16_t UserInputPending();
// True when the application's queue has nothing pending.
bool CalcIsIdle();
// The three callbacks as one record, in the environment's order.
zbsEngineCallbacks ztfEngineCallbacks();
