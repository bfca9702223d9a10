#pragma once
#include <cstdint>

// Hears what the keyboard commands did, so that an account of the keyboard (the keyboard record)
// can follow it. Called on the thread that runs the commands, right after the event.
class IKeyboardObserver {
public:
    virtual ~IKeyboardObserver() = default;
    // SelectProfile for profile 0-2 was accepted by the channel.
    virtual void ProfileSelected(int profile) = 0;
    // SetLighting of mode 0-9 was accepted; the state's record of that mode is what was sent.
    virtual void LightingSent(int mode) = 0;
    // FactoryReset was accepted (before the selectors are reset).
    virtual void FactoryResetSent() = 0;
    // A read-back ended and the state's slot tables hold it. answered: every transfer of it
    // succeeded (otherwise the tables are zeros that say nothing about the keyboard).
    virtual void ReadBackDone(bool answered) = 0;
    // Slot `slot` (0-11) of profile's macro or remap table is about to be written for key. Called
    // before the first report of the write, and the write waits until it returns: whoever keeps
    // an account of the keyboard must have stored "being written" by then, so that a program that
    // ends in the middle never leaves the account claiming the slot's old content.
    virtual void SlotWriteStarting(int profile, bool macroTable, int slot, uint8_t key) = 0;
};
